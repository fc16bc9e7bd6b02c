// Leaving the table: the leave block and its wait, the clean-up every way out ends with, and
// the buttons of the exit confirmation and the notice window.
#include "connection_test_support.h"

#include "game/connection/leave_table.h"
#include "game/game_operations.h"
#include "game/lobby_link.h"
#include "game/score/game_result.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/window_link.h"
#include "platform/windows_path.h"
#include "protocol/instruction_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/send.h"
#include "protocol/timer_slots.h"
#include "scoped_data_home.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "table/controls/picture_ids.h"
#include "table/main_form.h"
#include "table/score/score_record.h"
#include "table/table_state.h"
#include "table_server.h"
#include "wait.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// The timer slots that Seated switches on and that every way out must switch off again; slot 4 is
// not among them, so neither the setup nor the check touches it.
constexpr std::array<int, 7> kTableSlots = {0, 1, 2, 3, 5, 6, 7};

// Each test starts from a listening table server and a local seat bit of 4; tests that need a live
// link call Seated first, and the rest run with no connection at all.
class Leave : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        ASSERT_TRUE(server_.Listen());
        // Byte 6 of the expected leave block carries this same seat bit, as the lobby link tests
        // pair seat bit 2 with 2 at byte 6.
        g_Seats[0].SeatBit = 4;
    }
    // Puts the client in the seated-between-games state the leave code starts from: connected,
    // logged in, reconnectable, every table slot on and both window timers running.
    void Seated()
    {
        ASSERT_TRUE(ConnectTo(server_));
        g_bLoggedIn = true;
        g_bCanReconnect = true;
        for (int k : kTableSlots)
            g_TimerOn[std::size_t(k)] = true;
        // Nonzero so that the check for 0 after leaving proves the link watch's count was reset,
        // not just left alone.
        g_TimerTicks[kSlotLinkWatch] = 3;
        Form().TimerBong->start();
        // An interval other than the 5000 the clean-up sets, so the clean-up test's interval check
        // shows a reset.
        Form().TimerKeepAlive->setInterval(1234);
        Form().TimerKeepAlive->start();
    }
    // How long f took in ms. The waits below are their lower bounds; the upper ones leave a
    // loaded machine 2.5 s and only catch a wait of another length.
    qint64 Timed(const std::function<void()> &f)
    {
        QElapsedTimer clock;
        clock.start();
        f();
        return clock.elapsed();
    }
    // The exact leave block the server must receive: a default block with only bytes 3, 6 and 15
    // set; it is compared whole, so any other byte set by the sender fails the test.
    static InstructionBlock LeaveBlock()
    {
        InstructionBlock b;
        b[3] = 16;
        b[6] = 4;
        b[15] = 1;
        return b;
    }
    // The state every way out must leave behind, whether or not a socket was open: all table slots
    // off, the link watch's count at zero and both timers stopped.
    void ExpectSlotsAndTimersStopped()
    {
        for (int k : kTableSlots)
            EXPECT_FALSE(g_TimerOn[std::size_t(k)]) << "slot " << k;
        EXPECT_EQ(g_TimerTicks[kSlotLinkWatch], 0);
        EXPECT_FALSE(Form().TimerBong->isActive());
        EXPECT_FALSE(Form().TimerKeepAlive->isActive());
    }

    peers::TableServer server_;
};

TEST_F(Leave, TheLeaveBlockGoesStraightOutAndTheTableWaitsFourTenthsOfASecond)
{
    Seated();
    g_bShuffleShown = true;
    Form().ImgShuffle->show();
    InstructionBlock queued = TaggedBlock(InstrPlay, 1);
    // Goes through the send ring; the leave block is written straight to the socket instead, so
    // the server gets one block, not two.
    SendInstruction(queued);
    const qint64 took = Timed([] { SendLeaveTable(); });
    EXPECT_GE(took, 400);
    EXPECT_LT(took, 400 + 2500);
    // Waiting for one block and then checking the count catches a queued block flushed after the
    // leave block.
    ASSERT_TRUE(server_.WaitForBlocks(1, 2000));
    ASSERT_EQ(server_.Received().size(), 1u) << "the queued block stays in the ring";
    EXPECT_EQ(FromBytes(server_.Received()[0].bytes), LeaveBlock());
    ExpectSlotsAndTimersStopped();
    EXPECT_TRUE(g_bOtherLeft);
    EXPECT_FALSE(g_bCanReconnect);
    EXPECT_FALSE(g_bShuffleShown);
    EXPECT_TRUE(Form().ImgShuffle->isHidden());
    EXPECT_TRUE(Form().WebBrowser2->isHidden());
    // Leaving only sends and waits; the socket stays open until ClearTableAfterLeave runs.
    EXPECT_EQ(Form().Winsock1->State(), platform::sckConnected) << "closing is the clean-up's";
}

// The clean-up closes the socket at once; the leave block must still reach the server whole, with
// no trailing fragment of another block.
TEST_F(Leave, TheLeaveBlockLeavesEvenWhenTheSocketIsClosedRightAfterIt)
{
    Seated();
    SendLeaveTable();
    ClearTableAfterLeave();
    ASSERT_TRUE(server_.WaitForBlocks(1, 3000));
    EXPECT_EQ(FromBytes(server_.Received()[0].bytes), LeaveBlock());
    EXPECT_TRUE(server_.PartialBytes(1).isEmpty());
}

// The same send with a successful reconnection behind it waits twice as long, 800 ms instead of
// 400.
TEST_F(Leave, AfterASuccessfulReconnectionTheWaitIsEightTenths)
{
    Seated();
    g_bReconnected = true;
    const qint64 took = Timed([] { SendLeaveTable(); });
    EXPECT_GE(took, 800);
    EXPECT_LT(took, 800 + 2500);
}

// No Seated call, so no socket is open: nothing reaches the server, yet the 400 ms wait and the
// other-left flag are kept.
TEST_F(Leave, WithTheLinkDownNothingIsSentButTheWaitIsKept)
{
    const qint64 took = Timed([] { SendLeaveTable(); });
    EXPECT_GE(took, 400);
    EXPECT_LT(took, 400 + 2500);
    peers::RunEventsFor(50);
    EXPECT_EQ(server_.ConnectionsAccepted(), 0);
    EXPECT_TRUE(g_bOtherLeft);
}

// Fills every piece of state the clean-up owns, from rings and seats to dialogs and the score
// record file, then checks that one ClearTableAfterLeave call resets each.
TEST_F(Leave, TheCleanUpEmptiesTheTable)
{
    // The score record lives under a temporary data home, so deleting it cannot touch a real file.
    const ScopedDataHome dataHome;
    ASSERT_TRUE(dataHome.isValid());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ScoreRecordPath()).path()));
    QFile record(ScoreRecordPath());
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("[juNum:1]\r\n");
    record.close();

    Seated();
    Form().show();
    g_bInGame = true;
    g_bHoldLeave = true;
    g_bLoginPending = true;
    g_bHideMode = true;
    g_nTimeouts = 2;
    g_nPlayerCount = 4;
    g_juNum = 3;
    g_bFirstStart = false;
    g_WealthMultiple = {1, 2, 3, 4};
    g_SessionTotal = {250, -250, 0, 1};
    ResultCount = 2; // a result cut short
    // A whole tagged block plus ten stray bytes, so the receive ring holds both a complete block
    // and a partial one for the clean-up to drop.
    ReceiveArrival(Bytes(TaggedBlock(5, 1)) + QByteArray(10, 'x'));
    InstructionBlock queued = TaggedBlock(InstrPlay, 1);
    SendInstruction(queued);
    // A held departure, which ReceivedBlockWaiting must also stop reporting once the table is
    // cleared.
    g_nHeldLeave = 1;
    Form().Sysmsg[0]->addItem(QStringLiteral("a"));
    Form().Sysmsg[1]->addItem(QStringLiteral("b"));
    for (std::size_t p = 0; p < 4; ++p) {
        g_Seats[p].Name = QStringLiteral("seat");
        g_Seats[p].SeatBit = std::uint8_t(1 << p);
        g_PlayerInfo[p].Nickname = QStringLiteral("nick");
        g_PlayerInfo[p].Coins = 100;
        g_PlayerInfo[p].NameTag = QStringLiteral("tag");
        Form().Nid[p]->setText(QStringLiteral("nick"));
        Form().Cash[p]->setText(QStringLiteral("100"));
        Form().Level[p]->setText(QStringLiteral("lvl"));
        Form().Speak[p]->show();
        Form().OK[p]->show();
        // Grade lists and the score window's lower four State lists each get one entry, so empty
        // counts afterwards prove they were cleared per seat.
        Form().Hero->Grade[p]->addItem(QStringLiteral("10"));
        Form().Score->State[p + 4]->addItem(QStringLiteral("+5"));
    }
    Form().Hero->Num->addItem(QStringLiteral("1"));
    Form().Hero->show();
    Form().Score->show();
    Form().Talk->Text1->addItem(QStringLiteral("chat"));
    Form().btnJiaofen[0]->show();
    Form().Imgwealth->show();
    Form().lbwealth->show();
    Form().frmExit.Load();
    Form().frmOtherExit.Load();
    g_bWord1Hover = true;
    g_bWord2Hover = true;

    ClearTableAfterLeave();

    ExpectSlotsAndTimersStopped();
    EXPECT_EQ(Form().TimerKeepAlive->interval(), 5000);
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
    EXPECT_FALSE(g_bInGame);
    EXPECT_FALSE(g_bHoldLeave);
    EXPECT_FALSE(g_bLoginPending);
    EXPECT_FALSE(g_bHideMode);
    EXPECT_EQ(g_nTimeouts, 0);
    EXPECT_EQ(g_nPlayerCount, 0);
    EXPECT_EQ(g_juNum, 0);
    EXPECT_TRUE(g_bFirstStart);
    // The clean-up presses button 2 down again; the picture trace below confirms it was drawn with
    // button picture 4.
    EXPECT_TRUE(g_ButtonDown[2]);
    EXPECT_EQ(g_WealthMultiple, (std::array<std::int32_t, 4>{}));
    EXPECT_FALSE(ReceivedBlockWaiting()) << "rings and held departures are empty";
    EXPECT_EQ(RingBytesHeld(g_nSendRead, g_nSendWrite), 0);
    EXPECT_EQ(g_nRecvWrite, 0);
    EXPECT_EQ(Form().Sysmsg[0]->count() + Form().Sysmsg[1]->count(), 0);
    for (std::size_t p = 0; p < 4; ++p) {
        EXPECT_TRUE(g_Seats[p].Name.isEmpty());
        EXPECT_EQ(g_Seats[p].SeatBit, 0);
        EXPECT_TRUE(Form().Nid[p]->text().isEmpty());
        EXPECT_TRUE(Form().Cash[p]->text().isEmpty());
        EXPECT_TRUE(Form().Level[p]->text().isEmpty());
        EXPECT_TRUE(Form().Speak[p]->isHidden());
        EXPECT_TRUE(Form().OK[p]->isHidden());
        EXPECT_EQ(Form().Hero->Grade[p]->count(), 0);
        EXPECT_EQ(Form().Score->State[p + 4]->count(), 0);
    }
    EXPECT_EQ(Form().Hero->Num->count(), 0) << "the hall of fame shows no games";
    EXPECT_FALSE(Form().Hero->isVisible());
    EXPECT_FALSE(Form().Score->isVisible());
    EXPECT_EQ(Form().Talk->Text1->count(), 0);
    EXPECT_TRUE(Form().btnJiaofen[0]->isHidden());
    EXPECT_TRUE(Form().Imgwealth->isHidden());
    EXPECT_TRUE(Form().lbwealth->isHidden());
    EXPECT_FALSE(Form().frmExit.IsLoaded());
    EXPECT_FALSE(Form().frmOtherExit.IsLoaded());
    EXPECT_FALSE(QFile::exists(ScoreRecordPath()));
    EXPECT_TRUE(Form().isMinimized());
    // Only the last picture set on button 2 counts, since earlier setups may have drawn it too.
    const auto pictures = trace_.Events(QStringLiteral("picture"), QStringLiteral("AnNiu(2)"));
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.back().value(2).toInt(), PictureId(g_ButtonRes, 4));
    // Nickname and coins are wiped but the name tag is not, so the next table's seats start from
    // the same tag.
    for (const PlayerInfo &info : g_PlayerInfo) {
        EXPECT_TRUE(info.Nickname.isEmpty());
        EXPECT_EQ(info.Coins, 0);
        EXPECT_EQ(info.NameTag, QStringLiteral("tag")) << "the name tag is kept";
    }
    EXPECT_EQ(g_SessionTotal, (std::array<double, 4>{})) << "the session totals start again";
    EXPECT_EQ(ResultCount, 0) << "the next table's result starts at its first block";
    EXPECT_FALSE(g_bWord1Hover || g_bWord2Hover) << "the phrase tabs show no hover";
    // The clean-up itself sends no leave block; only the send step before it does.
    EXPECT_TRUE(server_.ReceivedWith(InstrReady).empty()) << "the clean-up sends nothing";
}

// --- The exit confirmation and the notice window ---

TEST_F(Leave, TheExitDialogsLeaveButtonSendsTheLeaveBlockAndRestoresTheLobby)
{
    // The exit confirmation's leave button runs the whole way out: the leave block, the wait, the
    // clean-up and restoring the lobby window.
    Seated();
    g_bInGame = true;
    Form().show();
    Form().frmExit.Load()->show();
    frmExit_pbCloseMe_Click();
    ASSERT_TRUE(server_.WaitForInstruction(InstrReady, 3000));
    EXPECT_EQ(ReceivedBlocks(server_, InstrReady).front(), LeaveBlock());
    EXPECT_FALSE(g_bInGame);
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
    EXPECT_FALSE(Form().frmExit.IsLoaded());
    EXPECT_TRUE(Form().isMinimized());
    // Showing the window minimised the lobby; leaving restores it.
    ASSERT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 2, true));
    EXPECT_EQ(Lobby().Messages().back().wParam, platform::kScRestore);
}

// Runs in a child process: the click must end the program with code 1 and the lobby message, so
// reaching the fallback exit code 3 fails the check.
TEST_F(Leave, TheExitDialogsLeaveButtonWithoutTheLobbyEndsTheProgram)
{
    EXPECT_EXIT(
        {
            g_sLobbyCaption = QStringLiteral("无此大厅");
            frmExit_pbCloseMe_Click();
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "morvask: the lobby window .* is not there");
    // The program's end is traced exactly once for the one failed click.
    EXPECT_EQ(trace_.Events(QStringLiteral("end")).size(), 1u);
}

// Cancel closes the dialog and leaves the link, the connection and the link watch as they were.
TEST_F(Leave, TheExitDialogsCancelOnlyClosesIt)
{
    Seated();
    Form().frmExit.Load()->show();
    frmExit_pbCancel_Click();
    EXPECT_FALSE(Form().frmExit.IsLoaded());
    EXPECT_EQ(Form().Winsock1->State(), platform::sckConnected);
    EXPECT_TRUE(g_TimerOn[kSlotLinkWatch]);
}

// The notice window's OK runs the clean-up and restores the lobby, but sends nothing: after 100 ms
// the server has still received no block.
TEST_F(Leave, TheNoticesOkLeavesWithoutALeaveBlock)
{
    Seated();
    Form().show();
    Form().frmOtherExit.Load()->show();
    frmOtherExit_imgOK_Click();
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
    EXPECT_FALSE(Form().frmOtherExit.IsLoaded());
    EXPECT_TRUE(Form().isMinimized());
    ASSERT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 2, true));
    EXPECT_EQ(Lobby().Messages().back().wParam, platform::kScRestore);
    peers::RunEventsFor(100);
    EXPECT_TRUE(server_.Received().empty());
}

// Cancel only closes the notice; the connection and the scheduler timer keep running.
TEST_F(Leave, TheNoticesCancelKeepsThePlayerSeated)
{
    Seated();
    Form().frmOtherExit.Load()->show();
    frmOtherExit_imgCancel_Click();
    EXPECT_TRUE(g_bOtherLeft) << "the next start press leaves";
    EXPECT_FALSE(Form().frmOtherExit.IsLoaded());
    EXPECT_EQ(Form().Winsock1->State(), platform::sckConnected);
    EXPECT_TRUE(Form().TimerBong->isActive());
}

} // namespace
