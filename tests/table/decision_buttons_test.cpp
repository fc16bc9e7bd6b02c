// The play and claim buttons leave the window as its signals; sort and reset
// selection are the window's own. And the event rules the table's controls rely on: a mouse
// move over a control is that control's, never the surface's; a click focuses the surface.
#include "laid_out_table.h"

#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/main_form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPointF>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace table_test;

// As the system delivers them: QTest marks the events spontaneous.
void Click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Sends a move with no button held straight to the widget, through QApplication, so a move the
// widget leaves unhandled can travel on to its parents.
void MoveOver(QWidget *w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(w->rect().center()),
                     w->mapToGlobal(QPointF(w->rect().center())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

class DecisionButtonsTest : public testing::Test
{
protected:
    // The table is laid out for the second player screen. Each OperationClicked and ClaimClicked
    // emission is recorded by the slot name it stands for, so a case can compare exactly what left
    // the window. Every play and claim button is enabled, shown and raised, so a click at its
    // centre lands on it and not on a control above it.
    void SetUp() override
    {
        form = LaidOutTable(PlayerScreens()[1]);
        QObject::connect(form.get(), &MainForm::OperationClicked, form.get(), [this](int i) {
            calls.push_back("Operation_Click(" + std::to_string(i) + ")");
        });
        QObject::connect(form.get(), &MainForm::ClaimClicked, form.get(), [this](int i) {
            calls.push_back("btnJiaofen_Click(" + std::to_string(i) + ")");
        });
        g_bLoggedIn = true;
        for (ImageControl *b : form->Operation) {
            b->setEnabled(true);
            b->show();
            b->raise();
        }
        for (ImageControl *b : form->btnJiaofen) {
            b->setEnabled(true);
            b->show();
            b->raise();
        }
    }
    // g_bLoggedIn is global, so it is reset here or later cases would start logged in.
    void TearDown() override
    {
        g_bLoggedIn = false;
        form.reset();
    }
    std::unique_ptr<MainForm> form;
    std::vector<std::string> calls;
};

// Operation 3 and 5 emit nothing, since sort and reset selection stay in the window; each button
// is also clicked while disabled, and must then emit nothing.
TEST_F(DecisionButtonsTest, EachClickReachesTheGameOnceOrStaysInTheWindow)
{
    const struct
    {
        const char *button;
        std::size_t index;
        std::vector<std::string> reaches;
    } cases[] = {
        {"Operation", 0, {"Operation_Click(0)"}},   {"Operation", 1, {"Operation_Click(1)"}},
        {"Operation", 2, {"Operation_Click(2)"}},   {"Operation", 3, {}},
        {"Operation", 4, {"Operation_Click(4)"}},   {"Operation", 5, {}},
        {"btnJiaofen", 0, {"btnJiaofen_Click(0)"}}, {"btnJiaofen", 1, {"btnJiaofen_Click(1)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + "(" + std::to_string(c.index) + ")");
        calls.clear();
        ImageControl *b = std::string(c.button) == "Operation" ? form->Operation[c.index]
                                                               : form->btnJiaofen[c.index];
        Click(b);
        EXPECT_EQ(calls, c.reaches);
        // A disabled button takes no click.
        calls.clear();
        b->setEnabled(false);
        Click(b);
        EXPECT_TRUE(calls.empty());
        // Re-enabled so the button is left as SetUp made it.
        b->setEnabled(true);
    }
}

// raise lifts a card a fifth of its height above g_nHandTop, and raised counts dealt cards whose
// top is above it. Two cards are raised; a click on Operation[5] while logged out leaves both, and
// the same click while logged in lowers both to 0. Afterwards no card stands above the hand line,
// and nothing leaves the window.
TEST_F(DecisionButtonsTest, ResetSelectionLowersEveryRaisedCardWhileLoggedIn)
{
    DealLocalHand(*form, {Card(3, 1), Card(4, 2), Card(5, 4), Card(6, 8), Card(7, 1)});
    const auto raise = [&](int slot) {
        // A hand slot's PicIndex selects the card image that shows it.
        ImageControl *card =
            form->cardImage0[std::size_t(g_Seats[0].Cards[std::size_t(slot)].PicIndex)];
        card->move(card->x(), g_nHandTop - card->height() / 5);
    };
    const auto raised = [&] {
        int n = 0;
        for (int i = 0; i < g_Seats[0].CardCount; ++i)
            n += form->cardImage0[std::size_t(g_Seats[0].Cards[std::size_t(i)].PicIndex)]->y() <
                 g_nHandTop;
        return n;
    };
    raise(1);
    raise(3);
    g_bLoggedIn = false;
    Click(form->Operation[5]);
    EXPECT_EQ(raised(), 2);
    g_bLoggedIn = true;
    Click(form->Operation[5]);
    EXPECT_EQ(raised(), 0);
    for (ImageControl *card : form->cardImage0)
        EXPECT_LE(card->y(), g_nHandTop);
    EXPECT_TRUE(calls.empty());
}

// Pic1 is the surface; for each control, a move over it must not reach Pic1, and an ImageControl
// must report the move through its own MouseMove exactly once. The last move over Pic1 itself
// shows the surface counter works.
TEST_F(DecisionButtonsTest, AMouseMoveOverAControlIsNeverTheSurfaces)
{
    int surfaceMoves = 0;
    QObject::connect(form->Pic1, &ImageControl::MouseMove, form.get(),
                     [&](int, int, int, int) { ++surfaceMoves; });
    DealLocalHand(*form, {Card(9, 8), Card(10, 4)});
    form->lbwealth->show();
    const std::vector<QWidget *> controls = {
        form->cardImage0[0], form->AnNiu[3],  form->Operation[0], form->btnJiaofen[1],
        form->imgword1,      form->Nid[0],    form->Cash[2],      form->Location,
        form->lbwealth,      form->lblBeishu, form->Lbchat,       form->imgLocation,
    };
    for (QWidget *w : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        int own = 0;
        if (auto *image = qobject_cast<ImageControl *>(w))
            QObject::connect(image, &ImageControl::MouseMove, form.get(),
                             [&](int, int, int, int) { ++own; });
        MoveOver(w);
        EXPECT_EQ(surfaceMoves, 0);
        if (qobject_cast<ImageControl *>(w)) {
            EXPECT_EQ(own, 1);
        }
    }
    MoveOver(form->Pic1);
    EXPECT_EQ(surfaceMoves, 1);
}

// The window is made active first, since QApplication::focusWidget reports focus only within the
// active window.
TEST_F(DecisionButtonsTest, AClickOnTheTableFocusesTheSurface)
{
    QApplication::setActiveWindow(form.get());
    DealLocalHand(*form, {Card(9, 8), Card(10, 4)});
    for (QWidget *w : std::initializer_list<QWidget *>{form->cardImage0[1], form->Pic1,
                                                       form->imgDilan, form->Nid[0]}) {
        SCOPED_TRACE(w->objectName().toStdString());
        form->Chat->setFocus();
        // Focus starts on Chat each time, so finding Pic1 focused afterwards shows the click moved
        // it.
        ASSERT_EQ(QApplication::focusWidget(), form->Chat);
        Click(w);
        EXPECT_EQ(QApplication::focusWidget(), form->Pic1);
    }
}

} // namespace
