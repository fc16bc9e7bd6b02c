/*
 * Builds the chat history window: a close caption and a list in which each entry is one wrapped
 * display line. ShowInHistory appends through AddWrappedText, trims the oldest entries and
 * scrolls. An event filter on the list feeds each key press into the Alt-and-C count kept in
 * g_KeyCombo and hides the window once both keys have come.
 */
#include "table/dialogs/talk_form.h"

#include "table/dialogs/dialog_scale.h"
#include "table/dialogs/dialog_support.h"
#include "table/main_form.h"
#include "table/table_state.h"
#include "table/text/chat_text.h"

#include <QKeyEvent>
#include <QPoint>

TalkForm::TalkForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Talk"));
    MakeDialogWindow(this, QStringLiteral("聊天"));
    // Scaled on the small table, where at its design size it would cover the player's panel and
    // the chat box.
    ScaleDialogFont(this);
    resize(DialogX(330), DialogY(220));
    Label1 = new ImageControl(this, QStringLiteral("Talk.Label1"));
    Label1->setText(QStringLiteral("关闭"));
    Label1->setGeometry(DialogRect(290, 2, 36, 18));
    connect(Label1, &ImageControl::Click, this, &TalkForm::Label1_Click);
    Text1 = new QListWidget(this);
    Text1->setObjectName(QStringLiteral("Talk.Text1"));
    Text1->setGeometry(DialogRect(4, 22, 322, 194));
    Text1->installEventFilter(this);
}

void TalkForm::Form_Load()
{
    // Placed from the screen corner at 30% of the table's width and 66% of its height; an 800 by
    // 600 table puts it 240, 396 from the corner. With no table window it keeps its position.
    if (const MainForm *table = g_MainForm)
        move(ScreenCorner() + QPoint(int(table->width() * 0.3), int(table->height() * 0.66)));
}

void TalkForm::Label1_Click()
{
    hide();
}

bool TalkForm::CountKeyCombo(int keyCode)
{
    // Alt and C each set their own flag, so either order completes the pair, and any other key
    // clears both flags.
    if (keyCode == Qt::Key_Alt) {
        g_KeyCombo[0] = 1;
    } else if (keyCode == Qt::Key_C) {
        g_KeyCombo[1] = 1;
    } else {
        g_KeyCombo = {0, 0};
    }
    if (g_KeyCombo[0] == 1 && g_KeyCombo[1] == 1) {
        g_KeyCombo = {0, 0};
        return true;
    }
    return false;
}

void TalkForm::Text1_KeyDown(int keyCode, int /*shift*/)
{
    if (CountKeyCombo(keyCode))
        hide();
}

void TalkForm::ShowInHistory(const QString &line)
{
    AddWrappedText(Text1, line, kHistoryColumns);
    KeepHistoryCapped();
    // Scrolls only when the list holds a line, since item(n - 1) needs n > 0.
    if (const int n = Text1->count(); n > 0)
        Text1->scrollToItem(Text1->item(n - 1), QAbstractItemView::PositionAtTop);
}

void TalkForm::KeepHistoryCapped()
{
    // takeItem only detaches the item from the list, so it is deleted here.
    while (Text1->count() > kMaxHistoryLines)
        delete Text1->takeItem(0);
}

bool TalkForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        Text1_KeyDown(key->key(), int(key->modifiers()));
    }
    // The key press is passed on unchanged, so the list still handles it as usual.
    return QWidget::eventFilter(watched, event);
}
