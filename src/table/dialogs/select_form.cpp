/*
 * Builds the chooser for raised cards that can be read as several plays: nine clickable rows, a
 * page caption and a cancel caption. Form_Load places the rows for the current g_nPlayInfoCount.
 * ShowReadings captions the rows from g_PlayInfo and shows the first four. lbNext_Click swaps
 * between rows 0..3 and rows 4 onward, telling which page is shown by its own caption. Row
 * placement reads the count, so the rows keep the layout for whatever count held when Form_Load
 * last ran.
 */
#include "table/dialogs/select_form.h"

#include "rules/play_recognition.h"
#include "table/dialogs/dialog_support.h"

#include <algorithm>
#include <cstddef>

namespace {

const QString kNextPage = QStringLiteral("下一页");
const QString kPreviousPage = QStringLiteral("上一页");

// Ranks 3..10 print as numbers and 11..15 as J, Q, K, A, 2; any other value gives an empty string.
QString RankText(int rank)
{
    switch (rank) {
    case 11:
        return QStringLiteral("J");
    case 12:
        return QStringLiteral("Q");
    case 13:
        return QStringLiteral("K");
    case 14:
        return QStringLiteral("A");
    case 15:
        return QStringLiteral("2");
    default:
        return rank >= 3 && rank <= 10 ? QString::number(rank) : QString();
    }
}

ImageControl *NewTextLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new ImageControl(parent, name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// Reads the fields from kReadingCards on, at most kMaxReadingCards of them; n of 0 or less gives
// an empty caption. Example: fields 3, 3, 14 with n 3 give "33A".
QString ReadingCaption(const PlayReading &reading, int n)
{
    QString caption;
    const int last = std::min(n, kMaxReadingCards);
    for (int i = 0; i < last; ++i)
        caption += RankText(reading[std::size_t(kReadingCards + i)]);
    return caption;
}

SelectForm::SelectForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmSelect"));
    MakeDialogWindow(this, QStringLiteral("选择出牌"));
    resize(220, 190);
    for (std::size_t i = 0; i < lbSelect.size(); ++i) {
        lbSelect[i] = NewTextLabel(this, QStringLiteral("frmSelect.lbSelect(%1)").arg(i), {});
        connect(lbSelect[i], &ImageControl::Click, this, [this, i] { lbSelect_Click(int(i)); });
    }
    // Only row 0 is given a geometry here; Form_Load sizes and places rows 1..8 from the row above
    // each.
    lbSelect[0]->setGeometry(20, 40, 180, 20);
    lbNext = NewTextLabel(this, QStringLiteral("frmSelect.lbNext"), kNextPage);
    lbNext->setGeometry(20, 160, 60, 20);
    lbCancel = NewTextLabel(this, QStringLiteral("frmSelect.lbCancel"), QStringLiteral("取 消"));
    lbCancel->setGeometry(140, 160, 60, 20);
    connect(lbNext, &ImageControl::Click, this, &SelectForm::lbNext_Click);
    connect(lbCancel, &ImageControl::Click, this, &SelectForm::lbCancel_Click);
}

int SelectForm::ShownReadings() const
{
    // The count clamped to 0..9: a larger count shows only the first nine readings, and a negative
    // one shows none.
    return std::clamp(g_nPlayInfoCount, 0, kRows);
}

void SelectForm::Form_Load()
{
    MakeTopmost(this);
    KeepAboveTable(this);
    CenterOverTable(this);
    for (int i = 1; i < kRows; ++i) {
        ImageControl *row = lbSelect[std::size_t(i)];
        const ImageControl *above = lbSelect[std::size_t(i - 1)];
        row->setEnabled(false);
        row->hide();
        row->resize(above->size());
        // Each row sits 1.2 row heights below the one above; with 20-pixel rows that is 24, so
        // rows 0..3 start at 40, 64, 88 and 112.
        int top = above->y() + int(1.2 * row->height());
        if (i == 4) {
            // Page 2 takes the place of page 1; with nine readings its five rows start one row
            // higher so that they fit.
            top = lbSelect[0]->y();
            // Without the shift rows 4..8 start at 40 and the last ends at 156; with nine readings
            // they start at 16 and the last ends at 132, both above lbNext at 160.
            if (g_nPlayInfoCount == 9)
                top -= int(1.2 * row->height());
        }
        row->move(above->x(), top);
    }
    // lbNext is shown only from four readings on; with exactly four, the second page holds no
    // rows.
    lbNext->setVisible(g_nPlayInfoCount >= 4);
}

void SelectForm::ShowReadings(int n)
{
    for (int r = 0; r < ShownReadings(); ++r) {
        ImageControl *row = lbSelect[std::size_t(r)];
        // Rows 4 and beyond get their captions now but stay hidden until lbNext_Click turns to
        // page 2.
        row->setText(ReadingCaption(g_PlayInfo[std::size_t(r)], n));
        if (r < 4) {
            row->setEnabled(true);
            row->show();
        }
    }
    // Rows of page 1 past the reading count are hidden and disabled.
    for (int r = ShownReadings(); r < 4; ++r) {
        lbSelect[std::size_t(r)]->setEnabled(false);
        lbSelect[std::size_t(r)]->hide();
    }
    // Resets the page caption, so the next lbNext click goes to page 2 even if the last showing
    // ended on page 2.
    lbNext->setText(kNextPage);
    lbNext->setEnabled(g_nPlayInfoCount >= 4);
}

void SelectForm::lbSelect_Click(int Index)
{
    // A click counts only on a row that holds a reading and is enabled, which means a row on the
    // page shown; Index is the 0-based reading number.
    if (Index >= 0 && Index < ShownReadings() && lbSelect[std::size_t(Index)]->isEnabled())
        emit ReadingClicked(Index);
}

void SelectForm::lbNext_Click()
{
    if (!lbNext->isEnabled())
        return;
    // "下一页" on the caption means page 1 is shown, so this click turns to page 2.
    const bool toSecond = lbNext->text() == kNextPage;
    lbNext->setText(toSecond ? kPreviousPage : kNextPage);
    for (int r = 0; r < 4; ++r) {
        // Page 1 rows come back only where a reading exists; rows 4 onward are switched the
        // opposite way below.
        lbSelect[std::size_t(r)]->setEnabled(!toSecond && r < ShownReadings());
        lbSelect[std::size_t(r)]->setVisible(!toSecond && r < ShownReadings());
    }
    for (int r = 4; r < ShownReadings(); ++r) {
        lbSelect[std::size_t(r)]->setEnabled(toSecond);
        lbSelect[std::size_t(r)]->setVisible(toSecond);
    }
}

void SelectForm::lbCancel_Click()
{
    emit CancelClicked();
}
