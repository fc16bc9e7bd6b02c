/*
 * Builds the score board in a fixed-pixel layout of four rows, one per screen position, and lets
 * it be dragged by its background. A left press first asks the platform to move the window. Only
 * when that is refused do the mouse events move the board by hand, keeping the grab point under
 * the cursor.
 */
#include "table/score_form.h"

#include "table/dialog_support.h"

#include <QMouseEvent>
#include <QWindow>

ScoreForm::ScoreForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Score"));
    MakeDialogWindow(this, QStringLiteral("战绩板"));
    resize(420, 300);
    for (int p = 0; p < 4; ++p) {
        // Rows are 70 pixels apart: row 3 starts at 220, and its two lists sit at x 115 and x 265.
        const int top = 10 + p * 70;
        Tou[p] = new ImageControl(this, QStringLiteral("Score.Tou(%1)").arg(p));
        Tou[p]->SetStretch(true);
        Tou[p]->setGeometry(10, top, 56, 50);
        ID[p] = NewPlainLabel(this, QStringLiteral("Score.ID(%1)").arg(p),
                              QStringLiteral("玩家%1").arg(p));
        ID[p]->setGeometry(10, top + 50, 100, 18);
        for (int half = 0; half < 2; ++half) {
            const int i = p + 4 * half;
            State[i] = new QListWidget(this);
            State[i]->setObjectName(QStringLiteral("Score.State(%1)").arg(i));
            State[i]->setGeometry(115 + half * 150, top, 146, 66);
        }
    }
    for (int i = 0; i < 2; ++i) {
        Image1[i] = new ImageControl(this, QStringLiteral("Score.Image1(%1)").arg(i));
        // width() is 420 here because resize has already run, so the close pictures sit at x 396.
        Image1[i]->setGeometry(width() - 24, 4, 20, 20);
        Image1[i]->setVisible(i == 0);
        connect(Image1[i], &ImageControl::Click, this, &QWidget::hide);
    }
}

void ScoreForm::Form_Load()
{
    CenterOverTable(this);
}

void ScoreForm::Form_MouseDown(int button)
{
    if (button != Qt::LeftButton)
        return;
    QWindow *window = windowHandle();
    dragging_ = !(window && window->startSystemMove());
}

void ScoreForm::mousePressEvent(QMouseEvent *event)
{
    // The offset is taken before Form_MouseDown. A press at (500, 300) on a board at (400, 200)
    // gives (100, 100), and a move to (520, 310) then places the board at (420, 210).
    dragOffset_ = event->globalPosition().toPoint() - pos();
    Form_MouseDown(int(event->button()));
    QWidget::mousePressEvent(event);
}

void ScoreForm::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    QWidget::mouseMoveEvent(event);
}

void ScoreForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}
