// The play and claim buttons' procedures on a real table window: the claim block byte for byte,
// what a click does out of turn or logged out, and the last-trick view.
#include "connection_test_support.h"
#include "game/input/window_signal_connections.h"
#include "protocol/instruction_block.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table_server.h"
#include "widget_input.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class DecisionButtons : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // Connected before any click, so that the clicks in these tests reach the table's
        // procedures.
        ConnectWindowSignals(Form());
        g_bLoggedIn = true;
        g_bSystemSound = false;
        // Seat bit 4 is the value the claim test expects in the seat byte of the queued block.
        g_Seats[0].SeatBit = 4;
        // Drains whatever the set-up has queued, so that each test's TakeQueuedBlocks returns only
        // the blocks its own clicks produced.
        TakeQueuedBlocks();
        for (ImageControl *b : Form().btnJiaofen) {
            b->show();
            b->setEnabled(true);
        }
        Form().show();
    }
};

TEST_F(DecisionButtons, AClaimButtonQueuesTheClaimBlockAndPutsTheClaimAway)
{
    // Each case pairs a claim button's index with the answer byte it must send: button 0 sends 2
    // and button 1 sends 1.
    const struct
    {
        int button;
        std::uint8_t answer;
    } cases[] = {{0, 2}, {1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Shown and enabled again on every pass, because the previous case's click leaves every
        // claim button hidden and disabled.
        for (ImageControl *b : Form().btnJiaofen) {
            b->show();
            b->setEnabled(true);
        }
        g_bBidding = true;
        g_bMustAct = true; // the local seat's claim turn
        // A nonzero tick, so the check below can see the click reset it to 0.
        g_nBidTick = 7;
        Click(Form().btnJiaofen[std::size_t(c.button)]);
        // Every byte other than the instruction, the seat and byte 11 must match a
        // default-constructed block.
        InstructionBlock expected;
        expected[kInstrByte] = 2;
        expected[kSeatByte] = 4;
        expected[11] = c.answer;
        const std::vector<InstructionBlock> queued = TakeQueuedBlocks();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0], expected);
        EXPECT_FALSE(g_bBidding);
        EXPECT_EQ(g_nBidTick, 0);
        // The claim clears every button, not only the one clicked.
        for (ImageControl *b : Form().btnJiaofen) {
            EXPECT_FALSE(b->isVisible());
            EXPECT_FALSE(b->isEnabled());
        }
    }
}

TEST_F(DecisionButtons, NothingActsLoggedOutAndPlayHintPassWaitForTheTurn)
{
    // Logged out, neither the claim button nor operation 2 may queue a block, and the claim
    // buttons stay visible.
    g_bLoggedIn = false;
    btnJiaofen_Click(0);
    Operation_Click(2);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_TRUE(Form().btnJiaofen[0]->isVisible());

    // Out of turn a pass still stops the countdown's display, but sends nothing and keeps the
    // count of timeouts.
    peers::TableServer server;
    // A live connection, so the empty queue below comes from the turn check and not from a missing
    // link.
    ASSERT_TRUE(server.Listen());
    ASSERT_TRUE(ConnectTo(server));
    g_bLoggedIn = true;
    g_bMyTurn = false;
    g_nTimeouts = 1;
    g_TimerOn[kSlotPlayCountdown] = true;
    Form().Number->show();
    // None of the three operations may send a block or touch the timeout count out of turn. The
    // countdown slot and the Number label are checked once, after all three.
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        Operation_Click(index);
        EXPECT_TRUE(TakeQueuedBlocks().empty());
        EXPECT_EQ(g_nTimeouts, 1);
    }
    EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
    EXPECT_FALSE(Form().Number->isVisible());
}

TEST_F(DecisionButtons, TheLastTrickViewShowsThePreviousPlaysOnlyWhileAllowed)
{
    g_TrickNow = {};
    g_TrickPrev = {};
    // The tests treat slot 17 as the number of used entries and slots 0 onward as indices into
    // cardImage1. Seat 1 has one current card (image 3) and two previous cards (images 5 and 6).
    g_TrickNow[1][0] = 3;
    g_TrickNow[1][17] = 1;
    g_TrickPrev[1][0] = 5;
    g_TrickPrev[1][1] = 6;
    g_TrickPrev[1][17] = 2;
    g_TrickPrev[2][0] = 40; // out of the array: skipped
    g_TrickPrev[2][17] = 1;
    Form().cardImage1[3]->show();
    Form().cardImage1[5]->hide();
    Form().cardImage1[6]->hide();

    g_bInGame = true;
    g_bLastTrickOK = false;
    // Operation 4 is the last-trick view. With g_bLastTrickOK false it must leave the images alone
    // and not start Timerformer.
    Operation_Click(4);
    EXPECT_TRUE(Form().cardImage1[3]->isVisible()) << "not allowed: nothing changes";
    EXPECT_FALSE(Form().Timerformer->isActive());

    g_bLastTrickOK = true;
    Operation_Click(4);
    // Showing the view uses up the permission. The current trick's image is hidden and the
    // previous trick's images are shown.
    EXPECT_FALSE(g_bLastTrickOK);
    EXPECT_FALSE(Form().cardImage1[3]->isVisible());
    EXPECT_TRUE(Form().cardImage1[5]->isVisible());
    EXPECT_TRUE(Form().cardImage1[6]->isVisible());
    EXPECT_TRUE(Form().Timerformer->isActive());
    // Stopped here and the globals cleared, so the started timer and the trick arrays do not carry
    // into later tests.
    Form().Timerformer->stop();
    g_bInGame = false;
    g_TrickNow = {};
    g_TrickPrev = {};
}

} // namespace
