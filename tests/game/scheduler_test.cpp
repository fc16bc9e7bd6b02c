// The 50 ms tick driven tick by tick: each slot's period and job, the countdowns in ticks, the
// silence watchdog and the link watch, on a real table window and real loopback links.
#include "connection_test_support.h"

#include "game/connection/scheduler.h"
#include "game/connection/scheduler_state.h"
#include "game/connection/tick_sleep.h"
#include "game/lobby_link.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/window_link.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/send.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/main_form.h"
#include "table/sound/sound_files.h"
#include "table/table_state.h"
#include "table_server.h"
#include "wait.h"

#include <QColor>
#include <QLatin1String>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Builds the block a countdown is expected to queue: instruction and seat bytes set, one payload
// byte set to value, and every other byte as a default InstructionBlock leaves it. For example,
// Expected(InstrBid, 4, 11, 1) is the bid that the claim countdown queues when it gives up for
// seat bit 4.
InstructionBlock Expected(std::uint8_t instr, std::uint8_t seat, int byte, std::uint8_t value)
{
    InstructionBlock b;
    b[kInstrByte] = instr;
    b[kSeatByte] = seat;
    b[byte] = value;
    return b;
}

// Switches slot k on and sets its tick counter. The default of 0 makes the slot's period count
// from scratch, so a test can say exactly which tick the slot first runs on.
void Arm(int k, int ticks = 0)
{
    g_TimerOn[std::size_t(k)] = true;
    g_TimerTicks[std::size_t(k)] = ticks;
}

// The TableTest fixture, with helpers that read the picture trace and the table window's countdown
// digits.
class Scheduler : public TableTest
{
protected:
    // Returns the ids of the pictures loaded into one control, in the order they were loaded.
    // Picture events with fewer than three fields are skipped. A picture that is set but not
    // loaded again leaves no event.
    std::vector<int> PicturesOf(const QString &control) const
    {
        std::vector<int> ids;
        for (const TraceEvent &e : trace_.Events(QStringLiteral("picture")))
            if (e.size() >= 3 && e[1] == control)
                ids.push_back(e[2].toInt());
        return ids;
    }
    // The text colour of the countdown digits, which the claim countdown changes as it runs.
    QColor NumberColour() { return Form().Number->palette().color(QPalette::WindowText); }
    // The digits after each of n seconds of ticks.
    QStringList CountSeconds(int n)
    {
        QStringList shown;
        for (int i = 0; i < n; ++i) {
            // Twenty ticks of 50 ms make one second, so each entry is read just after a whole
            // second has passed.
            Tick(20);
            shown << Form().Number->text();
        }
        return shown;
    }
};

// --- Receive slot ---

TEST_F(Scheduler, ThreeBlocksArrivingTogetherAreDispatchedOnThreeConsecutiveTicks)
{
    // Numbers nothing handles: the dispatch shows only in the kept reconnect tag.
    ReceiveArrival(Bytes(TaggedBlock(5, 1)) + Bytes(TaggedBlock(17, 2)) +
                   Bytes(TaggedBlock(30, 3)));
    // The blocks carry tags 1, 2 and 3. After the first tick no block has been taken yet. After
    // that one block is taken per tick, and the tag stays at 3 once nothing more waits, while the
    // receive slot stays armed.
    std::vector<int> tags;
    for (int t = 0; t < 6; ++t) {
        Tick();
        tags.push_back(g_ReconnectTag[0]);
    }
    EXPECT_EQ(tags, (std::vector<int>{0, 1, 2, 3, 3, 3}));
    EXPECT_TRUE(g_TimerOn[kSlotReceive]);
}

TEST_F(Scheduler, AWholeBlockIsTakenOnEverySecondTickWhenNothingMoreWaits)
{
    ReceiveArrival(Bytes(TaggedBlock(5, 1)));
    Tick();
    // Only the first 100 bytes of the second block arrive, and a partial block is never
    // dispatched.
    ReceiveArrival(Bytes(TaggedBlock(5, 2)).left(100));
    Tick();
    EXPECT_EQ(g_ReconnectTag[0], 1);
    ReceiveArrival(Bytes(TaggedBlock(5, 2)).mid(100));
    // With the block now whole but nothing behind it, the first tick still leaves tag 1. The slot
    // takes it on the second tick.
    Tick();
    EXPECT_EQ(g_ReconnectTag[0], 1);
    Tick();
    EXPECT_EQ(g_ReconnectTag[0], 2);
}

TEST_F(Scheduler, ADepartureReportWaitsOutTheHoldAndTheBlocksBehindItPass)
{
    // With the hold on, a player-left report is not dispatched: it is parked, and g_nHeldLeave
    // counts it.
    g_bHoldLeave = true;
    ReceiveArrival(Bytes(TaggedBlock(InstrPlayerLeft, 1)) + Bytes(TaggedBlock(5, 2)));
    Tick(2);
    EXPECT_EQ(g_nHeldLeave, 1) << "held, not dispatched";
    EXPECT_EQ(g_ReconnectTag[0], 1) << "its tag is the last received";
    Tick();
    EXPECT_EQ(g_ReconnectTag[0], 2) << "the block behind it passes";
    Tick(4);
    EXPECT_EQ(g_nHeldLeave, 1);
    // Ending the hold lets the parked report through within two ticks. The tag then stays at 2,
    // the tag of the last block received.
    g_bHoldLeave = false;
    Tick(2);
    EXPECT_EQ(g_nHeldLeave, 0) << "dispatched once the hold ends";
    EXPECT_FALSE(ReceivedBlockWaiting());
    // The reconnect block must carry the tag of the last block received, not step back.
    EXPECT_EQ(g_ReconnectTag[0], 2);
}

// --- Silence watchdog ---

TEST_F(Scheduler, SilenceIsCountedOnlyDuringAHandAndEndsWithABlock)
{
    // The receive slot runs with no hand in play, so twenty ticks must leave the silence count at
    // 0.
    Arm(kSlotReceive);
    Tick(20);
    EXPECT_EQ(g_nSilenceTicks, 0) << "no hand";
    g_bInGame = true;
    // With a hand in play, twenty ticks give ten passes, because the watchdog counts on every
    // second tick.
    Tick(20);
    EXPECT_EQ(g_nSilenceTicks, 10) << "one pass every second tick";
    // Any arriving block sets the count back to 0 on the next pass.
    ReceiveArrival(Bytes(TaggedBlock(5, 1)));
    Tick(2);
    EXPECT_EQ(g_nSilenceTicks, 0);
}

TEST_F(Scheduler, FiveThousandSilentPassesLeaveTheTableAndRestoreTheLobby)
{
    peers::TableServer server;
    ASSERT_TRUE(server.Listen());
    ASSERT_TRUE(ConnectTo(server));
    g_bInGame = true;
    // Two passes short of the limit: the first pass below reaches 4999 with the link still up, and
    // the second reaches 5000.
    g_nSilenceTicks = 4998;
    Arm(kSlotReceive);
    Arm(kSlotLinkWatch);
    // Showing the window minimises the lobby, so the later restore message can be told apart from
    // it.
    Form().show();
    Tick(2);
    EXPECT_EQ(g_nSilenceTicks, 4999);
    EXPECT_EQ(Form().Winsock1->State(), platform::sckConnected);
    // The 5000th pass leaves the table. The count goes back to 0, the hand ends, the socket
    // closes, and the receive and link-watch slots are disarmed.
    Tick(2);

    EXPECT_EQ(g_nSilenceTicks, 0);
    EXPECT_FALSE(g_bInGame);
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
    EXPECT_FALSE(g_TimerOn[kSlotReceive]);
    EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]);
    EXPECT_EQ(Form().Sysmsg[0]->count(), 0) << "the clean-up empties the list again";
    const auto lines = trace_.Events(QStringLiteral("sysmsg"));
    ASSERT_FALSE(lines.empty());
    // The first system-message line traced is the silence line, even though the clean-up then
    // empties the list.
    EXPECT_EQ(lines.front().value(2), kSilenceLine);
    EXPECT_TRUE(Form().isMinimized());
    // Showing the window minimised the lobby; the watchdog restores it.
    ASSERT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 2, true));
    EXPECT_EQ(Lobby().Messages().back().wParam, platform::kScRestore);
    // With the table left nothing is pending: the tick ends asleep.
    EXPECT_FALSE(Form().TimerBong->isActive());
    EXPECT_TRUE(TickAsleep());
}

TEST_F(Scheduler, SilenceWithoutTheLobbyWindowEndsTheProgram)
{
    // The body runs in a child process. The lobby caption matches no lobby window, so the 5000th
    // pass must end the program with code 1 and the given message. std::_Exit(3) is reached only
    // if it did not, and that different code fails the test.
    EXPECT_EXIT(
        {
            g_sLobbyCaption = QStringLiteral("没有这个大厅");
            g_bInGame = true;
            g_nSilenceTicks = 4999;
            Arm(kSlotReceive);
            Tick(2);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "morvask: the lobby window .* is not there");
    EXPECT_FALSE(trace_.Events(QStringLiteral("end")).empty());
}

// --- Send slot ---

TEST_F(Scheduler, OneQueuedBlockGoesOutPerTickAndTheSlotDisarmsWhenTheRingIsEmpty)
{
    // Three play blocks are queued with tags 1 to 3. Each tick sends one and leaves the slot
    // armed. The fourth tick finds the ring empty and disarms the slot.
    peers::TableServer server;
    ASSERT_TRUE(server.Listen());
    ASSERT_TRUE(ConnectTo(server));
    for (std::uint8_t i = 1; i <= 3; ++i) {
        InstructionBlock b = TaggedBlock(InstrPlay, i);
        SendInstruction(b);
    }
    for (int left = 2; left >= 0; --left) {
        Tick();
        EXPECT_EQ(int(QueuedBlocks().size()), left);
        EXPECT_TRUE(g_TimerOn[kSlotSend]);
    }
    Tick();
    EXPECT_FALSE(g_TimerOn[kSlotSend]);
    ASSERT_TRUE(server.WaitForBlocks(3, 3000));
    const auto got = ReceivedBlocks(server, InstrPlay);
    ASSERT_EQ(got.size(), 3u);
    // The third block the server gets carries tag 3, so the blocks went out in the order they were
    // queued.
    EXPECT_EQ(got[2][kReconnectTagByte], 3);
}

TEST_F(Scheduler, ABlockWhoseTurnComesWhileTheLinkIsDownIsDropped)
{
    peers::TableServer server;
    ASSERT_TRUE(server.Listen());
    // The server listens, but the client is not connected yet when the block's turn comes.
    InstructionBlock b = TaggedBlock(InstrPlay, 1);
    SendInstruction(b);
    // This tick takes the block off the ring and drops it, because the link is down. Connecting
    // afterwards does not bring it back.
    Tick();
    EXPECT_TRUE(QueuedBlocks().empty());
    ASSERT_TRUE(ConnectTo(server));
    Tick(3);
    // Gives the loopback link 100 ms to deliver anything that had gone out, before checking that
    // nothing did.
    peers::RunEventsFor(100);
    EXPECT_TRUE(server.Received().empty());
}

// --- Login slot ---

TEST_F(Scheduler, WhileConnectingTheLobbyHearsOfItEvery200MsAndNothingIsSent)
{
    peers::TableServer server;
    ASSERT_TRUE(server.Listen());
    // The server refuses the connection, so the socket ends in sckError instead of connecting.
    ASSERT_TRUE(server.SetRefusing(true));
    Form().Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    Form().Winsock1->SetRemotePort(server.Port());
    Form().Winsock1->Connect();
    ASSERT_TRUE(
        peers::WaitUntil([&] { return Form().Winsock1->State() == platform::sckError; }, 3000));
    Arm(kSlotLogin);
    // The login slot's period is 200 ms, which is four ticks, so after three ticks the lobby has
    // heard nothing.
    Tick(3);
    EXPECT_TRUE(trace_.Events(QStringLiteral("lobby"), QStringLiteral("out")).empty());
    // Twelve ticks in all give three passes, each telling the lobby the client is connecting. The
    // slot stays armed, no login is pending and the server accepted no connection.
    Tick(9);
    EXPECT_TRUE(Lobby().WaitFor(kLobbyConnecting, 3));
    EXPECT_EQ(trace_.Events(QStringLiteral("lobby"), QStringLiteral("out")).size(), 3u);
    EXPECT_TRUE(g_TimerOn[kSlotLogin]);
    EXPECT_FALSE(g_bLoginPending);
    EXPECT_EQ(server.ConnectionsAccepted(), 0);
}

TEST_F(Scheduler, OnceConnectedTheLoginBlockGoesOutAndTheLinkIsWatched)
{
    peers::TableServer server;
    ASSERT_TRUE(server.Listen());
    // A login block must exist before the login slot can send it.
    ASSERT_EQ(BuildLoginBlock(QStringLiteral("alice"), QStringLiteral("pw")),
              LoginBlockResult::Built);
    ASSERT_TRUE(ConnectTo(server));
    Arm(kSlotLogin);
    // Four ticks make the login slot's first pass, and it finds the link connected. The slot sends
    // the login, marks it pending, disarms itself and arms the link watch.
    Tick(4);
    EXPECT_TRUE(g_bLoginPending);
    EXPECT_FALSE(g_TimerOn[kSlotLogin]);
    EXPECT_TRUE(g_TimerOn[kSlotLinkWatch]);
    ASSERT_TRUE(server.WaitForInstruction(InstrLogin, 3000));
    // The server receives exactly the block that BuildLoginBlock stored in g_LoginBlock.
    EXPECT_EQ(ReceivedBlocks(server, InstrLogin).front(), g_LoginBlock);
    ASSERT_TRUE(Lobby().WaitFor(kLobbyLoginSent));
    const auto posts = Lobby().Messages();
    ASSERT_GE(posts.size(), 2u);
    // The lobby first hears that the client is connecting, and then that the login went out.
    EXPECT_EQ(posts[0].message, kLobbyConnecting);
    EXPECT_EQ(posts[1].message, kLobbyLoginSent);
}

// --- Chat button blink ---

TEST_F(Scheduler, TheChatButtonBlinksEightTimes400MsApartEndingNormal)
{
    // Picture 2 of the button set is the normal face and picture 3 the lit face. A zero id would
    // mean the picture is not in the set.
    const int normal = PictureId(g_ButtonRes, 2);
    const int lit = PictureId(g_ButtonRes, 3);
    ASSERT_NE(normal, 0);
    ASSERT_NE(lit, 0);
    g_nBlinkCount = 8;
    Arm(kSlotChatBlink);
    // The blink's period is 400 ms, which is eight ticks, so seven ticks load nothing.
    Tick(7);
    EXPECT_TRUE(PicturesOf(QStringLiteral("AnNiu(1)")).empty());
    // Sixty-five more ticks bring the total to 72. That makes nine steps, at ticks 8, 16 and so on
    // up to 72.
    Tick(1 + 8 * 8);
    // The last step sets the normal picture the button already shows: it is not loaded again.
    EXPECT_EQ(PicturesOf(QStringLiteral("AnNiu(1)")),
              (std::vector<int>{lit, normal, lit, normal, lit, normal, lit, normal}));
    EXPECT_FALSE(g_TimerOn[kSlotChatBlink]);
    // A picture put on the button some other way is replaced by the next blink's normal one.
    Form().AnNiu[1]->setPixmap(QPixmap());
    // With the count at 0, one step at tick 8 sets the normal picture. It is loaded this time,
    // because the button now shows another one.
    g_nBlinkCount = 0;
    Arm(kSlotChatBlink);
    Tick(8);
    EXPECT_EQ(PicturesOf(QStringLiteral("AnNiu(1)")).back(), normal);
}

// --- Claim countdown ---

TEST_F(Scheduler, AClaimCountdownShowsEachSecondAndGivesUpSixteenSecondsAfterItStarted)
{
    // The local seat is asked to claim and has 15 seconds, with seat bit 4.
    g_bLoggedIn = true;
    g_bBidding = true;
    g_bMustAct = true;
    g_nCountdown = 15;
    g_Seats[0].SeatBit = 4;
    for (ImageControl *b : Form().btnJiaofen)
        b->show();
    Form().Number->show();
    // Nineteen ticks are one short of a second, so the digits still show what they showed before.
    Tick(19);
    EXPECT_EQ(Form().Number->text(), QStringLiteral("9")) << "untouched before the first second";
    // The twentieth tick shows 14, the first second taken off 15, in green.
    Tick();
    EXPECT_EQ(Form().Number->text(), QStringLiteral("14"));
    EXPECT_EQ(NumberColour(), QColor(0, 255, 0));
    EXPECT_EQ(CountSeconds(14), QStringList({"13", "12", "11", "10", "9", "8", "7", "6", "5", "4",
                                             "3", "2", "1", "0"}));
    // By 0 the digits have turned red, and nothing has been queued yet.
    EXPECT_EQ(NumberColour(), QColor(255, 0, 0));
    EXPECT_TRUE(QueuedBlocks().empty());
    Tick(19);
    EXPECT_TRUE(g_bBidding);
    // One more second after 0, sixteen seconds after the start, the countdown gives up. It queues
    // a bid block with byte 11 set to 1 for seat 4, clears the bid tick, and hides and disables
    // the claim buttons, digits and frame.
    Tick();
    EXPECT_FALSE(g_bBidding);
    EXPECT_EQ(g_nBidTick, 0);
    EXPECT_EQ(QueuedBlocks(), std::vector<InstructionBlock>{Expected(InstrBid, 4, 11, 1)});
    for (ImageControl *b : Form().btnJiaofen) {
        EXPECT_TRUE(b->isHidden());
        EXPECT_FALSE(b->isEnabled());
    }
    EXPECT_TRUE(Form().Number->isHidden());
    EXPECT_TRUE(Form().ucTimeFrame->isHidden());
}

TEST_F(Scheduler, AClaimCountdownGivesUpOnlyWhenTheLocalSeatWasAsked)
{
    g_bLoggedIn = true;
    g_bBidding = true;
    // g_bMustAct is left false. The countdown still ends the bidding after a second, but it queues
    // nothing for the local seat.
    g_nCountdown = 0;
    Tick(20);
    EXPECT_FALSE(g_bBidding);
    EXPECT_TRUE(QueuedBlocks().empty());
}

// --- Play countdown ---

class PlayCountdown : public Scheduler
{
protected:
    void SetUp() override
    {
        // SetSoundPaths gives the beep a file name the sound trace can show. The other settings
        // make it the local seat's turn to act, with seat bit 2.
        Scheduler::SetUp();
        SetSoundPaths();
        g_bLoggedIn = true;
        g_bMustAct = true;
        g_bMyTurn = true;
        g_Seats[0].SeatBit = 2;
    }
    // A play countdown at 0 runs out; what it queued is collected into sent_.
    void RunOut()
    {
        // A count of 0 makes the next whole second the timeout.
        g_nCountdown = 0;
        Arm(kSlotPlayCountdown);
        Tick(20);
        for (const InstructionBlock &b : TakeQueuedBlocks())
            sent_.push_back(b);
    }
    // Collects what each RunOut queued, across calls, so a test can count the passes over several
    // timeouts.
    std::vector<InstructionBlock> sent_;
};

TEST_F(PlayCountdown, TenSecondsBeepFromFiveAndPassElevenSecondsAfterTheStart)
{
    g_nCountdown = 10;
    Arm(kSlotPlayCountdown);
    for (ImageControl *op : Form().Operation)
        op->show();
    EXPECT_EQ(CountSeconds(10), QStringList({"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    // The sound trace names sound file 6 from its "\.." onward, so only that tail of the path is
    // compared.
    const QString beep = g_SoundFile[6].mid(g_SoundFile[6].indexOf(QLatin1String("\\..")));
    int beeps = 0;
    for (const TraceEvent &e : trace_.Events(QStringLiteral("sound"), QStringLiteral("wave")))
        beeps += e.value(2) == beep && e.value(3) == QLatin1String("once");
    // Only the seconds from 5 down to 0 beep, each once, which makes six beeps over ten seconds.
    EXPECT_EQ(beeps, 6) << "at 5, 4, 3, 2, 1 and 0";
    EXPECT_TRUE(QueuedBlocks().empty());
    Tick(19);
    EXPECT_TRUE(g_bMyTurn);
    // The twentieth tick after 0, eleven seconds after the start, acts without a beep. It queues a
    // play block with byte 15 set to 1 for seat 2, ends the turn, disarms the slot, hides the
    // first three operation buttons and counts one timeout.
    Tick();
    beeps = 0;
    for (const TraceEvent &e : trace_.Events(QStringLiteral("sound"), QStringLiteral("wave")))
        beeps += e.value(2) == beep;
    EXPECT_EQ(beeps, 6) << "no beep when it acts";
    EXPECT_EQ(QueuedBlocks(), std::vector<InstructionBlock>{Expected(InstrPlay, 2, 15, 1)});
    EXPECT_FALSE(g_bMyTurn);
    EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Form().Operation[std::size_t(i)]->isHidden());
    EXPECT_EQ(g_nTimeouts, 1);
}

TEST_F(PlayCountdown, TheSecondTimeoutInARowSwitchesAwayModeOnAndAwayTimeoutsAreNotCounted)
{
    // Two timeouts in a row are the most allowed.
    g_nMaxTimeouts = 2;
    RunOut();
    EXPECT_EQ(g_nTimeouts, 1);
    EXPECT_FALSE(g_bHideMode);
    EXPECT_FALSE(g_bHidden);
    // The second timeout reaches the limit. It switches on away mode, hides the player
    // automatically, clears the turn seconds and minimises the window.
    RunOut();
    EXPECT_EQ(g_nTimeouts, 2);
    EXPECT_TRUE(g_bHideMode);
    EXPECT_TRUE(g_bHidden);
    EXPECT_TRUE(g_bHiddenAuto);
    EXPECT_EQ(g_nTurnSeconds, 0);
    EXPECT_TRUE(Form().isMinimized());
    // A timeout in away mode is not counted, but it still passes, so three blocks were queued in
    // all.
    RunOut();
    EXPECT_EQ(g_nTimeouts, 2);
    EXPECT_EQ(sent_.size(), 3u) << "each timeout still passes";
}

// The lead it plays, with the link up, is tested with the play itself (play_operations_test).
TEST_F(PlayCountdown, LeadingWithoutALinkedSocketSendsNothing)
{
    // The local seat must lead and holds three cards, but no socket is connected. Nothing goes
    // out, yet the turn still ends.
    g_bMustLead = true;
    g_Seats[0].CardCount = 3;
    RunOut();
    EXPECT_TRUE(sent_.empty());
    EXPECT_FALSE(g_bMyTurn);
}

TEST_F(PlayCountdown, LeadingWithAnEmptyHandSendsNothing)
{
    g_bMustLead = true;
    // With no cards to lead, the timeout ends the turn and queues nothing.
    g_Seats[0].CardCount = 0;
    RunOut();
    EXPECT_TRUE(sent_.empty());
    EXPECT_FALSE(g_bMyTurn);
}

TEST_F(PlayCountdown, AnotherSeatsTurnRunsOutWithoutActingOrCounting)
{
    // g_bMustAct false means another seat's turn. Running out then queues nothing, counts nothing
    // and leaves the disabled window as it was.
    g_bMustAct = false;
    Form().setEnabled(false);
    RunOut();
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(g_nTimeouts, 0);
    EXPECT_FALSE(Form().isEnabled()) << "only the local seat's timeout enables the window";
}

TEST_F(PlayCountdown, TheLocalTimeoutEnablesTheWindowTheSelectionDialogDisabled)
{
    // The window starts disabled, and the local seat's timeout enables it again.
    Form().setEnabled(false);
    RunOut();
    EXPECT_TRUE(Form().isEnabled());
}

TEST_F(PlayCountdown, StandsStillWhileTheLinkIsDownAndResumesWithinASecond)
{
    g_nCountdown = 7;
    Arm(kSlotPlayCountdown);
    // Twenty-five ticks hold one whole second, which takes 7 down to 6.
    Tick(25);
    EXPECT_EQ(g_nCountdown, 6);
    g_bLoggedIn = false;
    // Logged out, the countdown does not move, however many ticks pass.
    Tick(200);
    EXPECT_EQ(g_nCountdown, 6);
    g_bLoggedIn = true;
    // Once logged in again, twenty ticks take off the next second.
    Tick(20);
    EXPECT_EQ(g_nCountdown, 5);
}

// --- Ready countdown ---

TEST_F(Scheduler, TheReadyCountdownSendsReadyAndResetsTheTableOncePerGame)
{
    g_bLoggedIn = true;
    g_Seats[0].SeatBit = 8;
    g_Seats[1].CardCount = 5;
    // The ready countdown starts at 1 for seat bit 8, and another seat still shows five cards.
    g_nCountdown = 1;
    Arm(kSlotReadyCountdown);
    // The first second takes 1 to 0 and queues nothing. The next second sends ready.
    Tick(20);
    EXPECT_EQ(g_nCountdown, 0);
    EXPECT_TRUE(QueuedBlocks().empty());
    Tick(20);
    // The ready block sets byte 15 to 1 for seat 8. Sending it resets the table, clears the other
    // seat's cards, presses button 2 with picture 6, disarms the slot and hides the digits.
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{Expected(InstrReady, 8, 15, 1)});
    EXPECT_TRUE(g_bTableReset);
    EXPECT_EQ(g_Seats[1].CardCount, 0) << "the player state was reset";
    EXPECT_TRUE(g_ButtonDown[2]);
    EXPECT_EQ(PicturesOf(QStringLiteral("AnNiu(2)")), std::vector<int>{PictureId(g_ButtonRes, 6)});
    EXPECT_FALSE(g_TimerOn[kSlotReadyCountdown]);
    EXPECT_TRUE(Form().Number->isHidden());

    // The table was already reset for this game: ready goes out without a second reset.
    g_Seats[1].CardCount = 5;
    // g_bTableReset is still true from the first run. So the second ready goes out alone, and the
    // card count set back to 5 is kept.
    g_nCountdown = 0;
    Arm(kSlotReadyCountdown);
    Tick(20);
    EXPECT_EQ(TakeQueuedBlocks().size(), 1u);
    EXPECT_EQ(g_Seats[1].CardCount, 5);
}

TEST_F(Scheduler, TheReadyCountdownStartsAnAnnouncedSeatChange)
{
    g_bLoggedIn = true;
    // The seat change is both armed and announced, with the text that the label must show.
    g_bShuffleArmed = true;
    g_bSeatChange = true;
    g_ShuffleText[0] = QStringLiteral("正在随机换座中..");
    g_nCountdown = 0;
    Arm(kSlotReadyCountdown);
    // Running out disarms the shuffle and shows its image and label. It starts the shuffle timer
    // at 300 ms and shows the second browser.
    Tick(20);
    EXPECT_FALSE(g_bShuffleArmed);
    EXPECT_TRUE(g_bShuffleShown);
    EXPECT_FALSE(Form().ImgShuffle->isHidden());
    EXPECT_FALSE(Form().LblShuffle->isHidden());
    EXPECT_EQ(Form().LblShuffle->text(), g_ShuffleText[0]);
    EXPECT_TRUE(Form().TimerShuffle->isActive());
    EXPECT_EQ(Form().TimerShuffle->interval(), 300);
    EXPECT_FALSE(Form().WebBrowser2->isHidden());
}

TEST_F(Scheduler, WithoutAnAnnouncementTheReadyCountdownShowsNoSeatChange)
{
    g_bLoggedIn = true;
    // With no seat change announced, the armed shuffle shows nothing.
    g_bShuffleArmed = true; // a new-game screen without a seat change
    g_nCountdown = 0;
    Arm(kSlotReadyCountdown);
    Tick(20);
    EXPECT_FALSE(g_bShuffleShown);
    EXPECT_TRUE(Form().ImgShuffle->isHidden());
}

// --- Link watch ---

TEST_F(Scheduler, ALostLinkAfterTheLoginStartsTheHiddenReconnection)
{
    // ConnectTo is never called, so the link watch finds no connected socket on its first pass.
    g_bLoggedIn = true;
    g_bCanReconnect = true;
    Arm(kSlotLinkWatch);
    // A lost link with reconnection allowed ends the login and disarms the watch. It loads the
    // reconnect form, which stays hidden.
    Tick();
    EXPECT_FALSE(g_bLoggedIn);
    EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]);
    ASSERT_TRUE(Form().frmReconnect.IsLoaded());
    EXPECT_TRUE(Form().frmReconnect.IfLoaded()->isHidden());
}

TEST_F(Scheduler, ALostLinkBeforeTheLoginIsOnlyWatched)
{
    // g_bCanReconnect stays false. Five passes then change nothing, and the watch stays armed.
    g_bLoggedIn = true;
    Arm(kSlotLinkWatch);
    Tick(5);
    EXPECT_TRUE(g_bLoggedIn);
    EXPECT_TRUE(g_TimerOn[kSlotLinkWatch]);
    EXPECT_FALSE(Form().frmReconnect.IsLoaded());
}

TEST_F(Scheduler, ALostLinkWithoutTheLobbyWindowEndsTheProgram)
{
    // As in the silence case, no lobby window has this caption, so a lost link must end the
    // program with code 1.
    EXPECT_EXIT(
        {
            g_sLobbyCaption = QStringLiteral("没有这个大厅");
            Arm(kSlotLinkWatch);
            Tick();
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "morvask: the lobby window .* is not there");
}

// --- The tick itself ---

TEST_F(Scheduler, AnIdleTickSleepsAndCountsThatNothingResetsStopAtTheTop)
{
    // Three counters start one below INT_MAX. After three ticks they must stop at INT_MAX instead
    // of overflowing.
    g_TimerTicks[4] = INT_MAX - 1;
    g_TimerTicks[9] = INT_MAX - 1;
    g_TimerTicks[kSlotLinkWatch] = INT_MAX - 1;
    Tick(3);
    EXPECT_EQ(g_TimerTicks[4], INT_MAX);
    EXPECT_EQ(g_TimerTicks[9], INT_MAX);
    EXPECT_EQ(g_TimerTicks[kSlotLinkWatch], INT_MAX);
    // Slot 8 keeps its 0 through the same ticks.
    EXPECT_EQ(g_TimerTicks[8], 0) << "slot 8 is not counted";
    EXPECT_FALSE(Form().TimerBong->isActive()) << "nothing armed: the tick sleeps";
    EXPECT_TRUE(TickAsleep());
}

TEST_F(Scheduler, TheKeepAliveQueuesInstruction24WithTheLocalSeat)
{
    g_Seats[0].SeatBit = 1;
    // The keep-alive queues a block with only the instruction and seat bytes set, and arms the
    // send slot.
    TimerKeepAlive_Timer();
    InstructionBlock expected;
    expected[kInstrByte] = InstrKeepAlive;
    expected[kSeatByte] = 1;
    EXPECT_EQ(QueuedBlocks(), std::vector<InstructionBlock>{expected});
    EXPECT_TRUE(g_TimerOn[kSlotSend]);
}

} // namespace
