#pragma once
// The chat history window: one display line of chat per entry of Text1.
#include "table/controls/image_control.h"

#include <QEvent>
#include <QListWidget>
#include <QString>
#include <QWidget>

class TalkForm : public QWidget
{
    Q_OBJECT

public:
    // The history keeps at most this many lines; the oldest go first.
    static constexpr int kMaxHistoryLines = 10000;
    // Chat lines are wrapped at this many display columns.
    static constexpr int kHistoryColumns = 44;

    explicit TalkForm(QWidget *owner);
    void Form_Load();
    void Label1_Click();
    // Qt key codes; Alt and C, in either order with no other key between, hide the window.
    void Text1_KeyDown(int keyCode, int shift);
    // Counts a key toward the history's shortcut, Alt then C (g_KeyCombo); true when both have
    // come, and the count starts again.
    static bool CountKeyCombo(int keyCode);

    // Adds a chat line or server text wrapped at kHistoryColumns, drops the oldest lines past
    // kMaxHistoryLines and scrolls the last line to the top of the view.
    void ShowInHistory(const QString &line);
    // Drops the oldest lines past kMaxHistoryLines.
    void KeepHistoryCapped();

    QListWidget *Text1 = nullptr;
    ImageControl *Label1 = nullptr; // the close caption

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
