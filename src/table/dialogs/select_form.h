#pragma once
// The reading chooser: when the raised cards read as more than one play, it lists the readings
// as rows of rank texts, four to a page (the second page holds five), and reports the row the
// player clicks. It has no parent widget, so it stays usable while the table window is disabled,
// and the table window is its transient parent, so it stays above it. What acts on the game
// leaves it as ReadingClicked and CancelClicked.
#include "rules/cards.h"
#include "table/controls/image_control.h"

#include <QString>
#include <QWidget>

#include <array>

// The caption of a reading of n cards: the ranks of its card fields one after another, 3..10
// as numbers, then J Q K A 2; a field outside 3..15 adds nothing.
QString ReadingCaption(const PlayReading &reading, int n);

class SelectForm : public QWidget
{
    Q_OBJECT

public:
    // At most nine readings are shown.
    static constexpr int kRows = 9;

    explicit SelectForm(QWidget *owner);

    // Topmost, centred over the table window; places the rows for g_nPlayInfoCount readings
    // (rows 1..8 hidden and disabled).
    void Form_Load();
    // Captions the rows with the first readings of g_PlayInfo (n cards each) and shows page 1.
    void ShowReadings(int n);

    void lbSelect_Click(int Index);
    void lbNext_Click();
    void lbCancel_Click();

    std::array<ImageControl *, kRows> lbSelect{};
    ImageControl *lbNext = nullptr;
    ImageControl *lbCancel = nullptr;

signals:
    void ReadingClicked(int index);
    void CancelClicked();

private:
    int ShownReadings() const;
};
