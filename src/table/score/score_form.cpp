/*
 * Builds the score board's widgets once, in four side-by-side columns sized from the constants
 * below and passed through the dialog scaling helpers, and hands the background's mouse events to
 * a drag helper. Form_Load only centres the board that is already built over the table. The lists
 * are filled by other code through the public State array.
 */
#include "table/score/score_form.h"

#include "table/dialogs/dialog_scale.h"
#include "table/dialogs/dialog_support.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QString>

namespace {
constexpr int kBoardColumnWidth = 150;
constexpr int kBoardColumnGap = 6;
constexpr int kBoardBreakdownHeight = 400;
// A 150-pixel column and a 6-pixel gap give 20 + 600 + 18 = 638 design pixels, a 10-pixel margin
// on each side included.
constexpr int kBoardWidth = 20 + 4 * kBoardColumnWidth + 3 * kBoardColumnGap;
// The final line starts at 106 + 400 = 506 and is 26 high, so with a 10-pixel margin the board is
// 542 high.
constexpr int kBoardHeight = 106 + kBoardBreakdownHeight + 26 + 10;
} // namespace

ScoreForm::ScoreForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Score"));
    MakeDialogWindow(this, QStringLiteral("战绩板"));
    // The board's own design, scaled on the small table: at its design size it would cover the
    // bottom bar there, and 继续 could not be pressed while it shows.
    ScaleDialogFont(this);
    resize(DialogX(kBoardWidth), DialogY(kBoardHeight));
    QLabel *title = NewPlainLabel(this, QStringLiteral("Score.Caption"), windowTitle());
    title->setGeometry(DialogRect(10, 4, 200, 20));
    // One column per screen position: avatar, name, the breakdown and under it the final line.
    for (int p = 0; p < 4; ++p) {
        // Each column starts 156 pixels after the one before it: p = 2 gives 10 + 2 * 156 = 322.
        const int left = 10 + p * (kBoardColumnWidth + kBoardColumnGap);
        Tou[p] = new ImageControl(this, QStringLiteral("Score.Tou(%1)").arg(p));
        Tou[p]->SetStretch(true);
        // The 56-pixel avatar is centred in its column at an offset of (150 - 56) / 2 = 47.
        Tou[p]->setGeometry(DialogRect(left + (kBoardColumnWidth - 56) / 2, 28, 56, 50));
        ID[p] = NewPlainLabel(this, QStringLiteral("Score.ID(%1)").arg(p),
                              QStringLiteral("玩家%1").arg(p));
        ID[p]->setAlignment(Qt::AlignCenter);
        ID[p]->setGeometry(DialogRect(left, 80, kBoardColumnWidth, 18));
        for (int half = 0; half < 2; ++half) {
            // Half 0 makes the breakdown list State(p) and half 1 the final line State(p + 4);
            // both only display, with no selection and no focus.
            const int i = p + 4 * half;
            State[i] = new QListWidget(this);
            State[i]->setObjectName(QStringLiteral("Score.State(%1)").arg(i));
            State[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            State[i]->setSelectionMode(QAbstractItemView::NoSelection);
            State[i]->setFocusPolicy(Qt::NoFocus);
        }
        State[p]->setGeometry(DialogRect(left, 102, kBoardColumnWidth, kBoardBreakdownHeight));
        State[p + 4]->setGeometry(
            DialogRect(left, 106 + kBoardBreakdownHeight, kBoardColumnWidth, 26));
    }
    for (int i = 0; i < 2; ++i) {
        Image1[i] = new ImageControl(this, QStringLiteral("Score.Image1(%1)").arg(i));
        Image1[i]->setText(QStringLiteral("关闭"));
        Image1[i]->setGeometry(DialogRect(kBoardWidth - 40, 4, 36, 18));
        // Both close pictures sit on the same spot and both hide the board, but only the first is
        // shown.
        Image1[i]->setVisible(i == 0);
        connect(Image1[i], &ImageControl::Click, this, &QWidget::hide);
    }
}

void ScoreForm::Form_Load()
{
    CenterOverTable(this);
}

void ScoreForm::mousePressEvent(QMouseEvent *event)
{
    // The event still goes on to QWidget, so the drag helper watches it without consuming it.
    drag_.Press(*this, *event);
    QWidget::mousePressEvent(event);
}

void ScoreForm::mouseMoveEvent(QMouseEvent *event)
{
    drag_.Move(*this, *event);
    QWidget::mouseMoveEvent(event);
}

void ScoreForm::mouseReleaseEvent(QMouseEvent *event)
{
    drag_.Release(*event);
    QWidget::mouseReleaseEvent(event);
}
