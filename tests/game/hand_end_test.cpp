// Every way a hand or a table ends, with a claiming open and with a play turn open, on a
// laid-out table window linked to a table server: the blocks go into the real dispatcher, the
// ways out run their own handlers, and the player's clicks are real mouse events. Whatever of
// the hand was open ends: nothing is answered or played for the player afterwards, no dialog
// of the turn stays, the alarm and the last-trick view go, and the trick stays on show only
// where the table is not cleared.
#include "blocks.h"
#include "connection_test_support.h"
#include "game/connection/dispatcher.h"
#include "game/connection/leave_table.h"
#include "game/connection/scheduler.h"
#include "game/connection/scheduler_state.h"
#include "game/lobby_link.h"
#include "laid_out_table.h"
#include "platform/waits.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/controls/image_control.h"
#include "table/main_form.h"
#include "table_server.h"
#include "wait.h"

#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using peers::CardCode;

// The local seat is seat bit 4; seen from it, the seat bits at screen positions 0..3.
constexpr std::uint8_t kLocalSeat = 4;
constexpr std::array<std::uint8_t, 4> kSeatAt{4, 8, 1, 2};
constexpr int kLeft = 8, kTop = 1, kRight = 2;

// As the system delivers them: QTest marks the events spontaneous.
void ClickOn(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(w, button, {}, w->rect().center());
}

InstructionBlock Block(const QByteArray &bytes)
{
    return FromBytes(bytes);
}

// Twelve cards for the local seat.
std::vector<std::uint32_t> TwelveCards()
{
    std::vector<std::uint32_t> cards;
    for (int i = 0; i < 12; ++i)
        cards.push_back(CardCode(3 + i, 1 << (i % 4), 60 + i));
    return cards;
}

enum class Open { Claiming, PlayTurn };

void PrintTo(Open open, std::ostream *os)
{
    *os << (open == Open::Claiming ? "a claiming" : "a play turn");
}

struct EndPath
{
    std::string name;
    std::function<void()> end;
    bool trickStays; // the trick on the table still shows afterwards
};

void PrintTo(const EndPath &p, std::ostream *os)
{
    *os << p.name;
}

class HandEnds : public TableTest, public testing::WithParamInterface<std::tuple<Open, EndPath>>
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        ShowLaidOutTable({1024, 768});
        ASSERT_EQ(BuildLoginBlock(QStringLiteral("player"), QStringLiteral("secret")),
                  LoginBlockResult::Built);
        ASSERT_TRUE(server_.Listen());
        server_.SetAcceptLogin(true);
        ASSERT_TRUE(ConnectTo(server_));
        g_bLoggedIn = true;
        g_bCanReconnect = true;
        for (const int k : {kSlotReceive, kSlotLinkWatch})
            g_TimerOn[std::size_t(k)] = true;
        const char *names[] = {"player", "left", "top", "right"};
        for (int p = 0; p < 4; ++p) {
            SeatRecord &seat = g_Seats[std::size_t(p)];
            seat.SeatBit = kSeatAt[std::size_t(p)];
            seat.Name = QString::fromLatin1(names[p]);
            g_PlayerInfo[std::size_t(p)].Nickname = seat.Name;
            if (p == 0)
                continue;
            seat.CardCount = 12;
            for (int i = 0; i < 12; ++i)
                seat.Cards[std::size_t(i)] = {0, i};
        }
        table_test::DealLocalHand(
            Form(), {table_test::Card(3, 1, false, 1), table_test::Card(4, 2, false, 2),
                     table_test::Card(13, 4, false, 3), table_test::Card(14, 8, false, 4)});
        g_bInGame = true;
        g_bNewGamePending = true;
        g_bLastTrickOK = true;
        Form().Operation[4]->show();
        Form().Operation[4]->setEnabled(true);
        TakeQueuedBlocks();
    }

    void TearDown() override
    {
        SkipSleepsForTesting(false);
        TableTest::TearDown();
    }

    void Dispatch(const QByteArray &bytes)
    {
        InstructionBlock msg = Block(bytes);
        HandleInstruction(msg);
    }

    ImageControl *HandCard(int slot)
    {
        return Form().cardImage0[std::size_t(g_Seats[0].Cards[std::size_t(slot)].PicIndex)];
    }

    // The local claim turn.
    void OpenClaiming()
    {
        Dispatch(peers::BidTurn(kLocalSeat));
        ASSERT_TRUE(g_bBidding);
        for (ImageControl *b : Form().btnJiaofen)
            ASSERT_TRUE(b->isVisible() && b->isEnabled());
    }

    // The left seat, the Vexar, plays down to one card and its alarm blinks; the top seat
    // passes; the right seat plays a nine and hands the turn to the player, who raises his
    // three, has it refused by a right click (the illegal-play notice) and looks at the last
    // trick.
    void OpenPlayTurn()
    {
        g_nVexarPos = 1;
        g_Seats[1].CardCount = 2;
        Dispatch(peers::PlayReport(kLeft, kTop, 2, 0, 1, {CardCode(5, 1, 31)}));
        ASSERT_TRUE(g_bAlarmGif);
        Form().trmForUc_Timer(); // the alarm loads
        ASSERT_TRUE(Form().ucAlarm->isVisible());
        Dispatch(peers::PlayReport(kTop, kRight, 1, 0));
        Dispatch(peers::PlayReport(kRight, kLocalSeat, 2, 0, 1, {CardCode(9, 2, 32)}));
        ASSERT_TRUE(g_bMyTurn && g_bCanPlay && g_TimerOn[kSlotPlayCountdown]);
        nine_ = Form().CardPicture(3, g_TrickNow[3][0]);
        ASSERT_TRUE(nine_->isVisible());

        ClickOn(HandCard(3)); // the three, lowest in the sorted hand
        ASSERT_LT(HandCard(3)->y(), g_nHandTop);
        ClickOn(HandCard(3), Qt::RightButton);
        ASSERT_TRUE(Form().ChuPai.IsLoaded() && Form().ChuPai->isVisible());
        ClickOn(Form().Operation[4]);
        ASSERT_TRUE(Form().Timerformer->isActive());
        ASSERT_FALSE(nine_->isVisible()) << "the view shows the previous plays";
        for (std::size_t k = 0; k < 3; ++k)
            ASSERT_TRUE(Form().Operation[k]->isVisible() && Form().Operation[k]->isEnabled());
    }

    // Runs the scheduler for `ticks` ticks and gathers the instruction of every block queued
    // meanwhile, whether it then went out or was dropped with the link.
    std::set<int> QueuedWhileTicking(int ticks)
    {
        std::set<int> queued;
        for (int i = 0; i < ticks; ++i) {
            Tick();
            for (const InstructionBlock &b : QueuedBlocks())
                queued.insert(b[kInstrByte]);
        }
        peers::RunEventsFor(100);
        return queued;
    }

    void ExpectClaimingOver()
    {
        EXPECT_FALSE(g_bBidding);
        for (ImageControl *b : Form().btnJiaofen) {
            EXPECT_FALSE(b->isVisible());
            EXPECT_FALSE(b->isEnabled());
        }
        Form().btnJiaofen_Click(0);
        const std::set<int> queued = QueuedWhileTicking(20 * 16);
        EXPECT_EQ(queued.count(InstrBid), 0u) << "a claim answer after the hand";
        EXPECT_TRUE(ReceivedBlocks(server_, InstrBid).empty());
    }

    void ExpectPlayTurnOver(bool trickStays)
    {
        EXPECT_FALSE(g_bMyTurn);
        EXPECT_FALSE(g_bCanPlay);
        EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_FALSE(Form().Operation[k]->isVisible()) << "button " << k;
            EXPECT_FALSE(Form().Operation[k]->isEnabled()) << "button " << k;
        }
        for (int s = 0; s < g_Seats[0].CardCount; ++s)
            EXPECT_GE(HandCard(s)->y(), g_nHandTop) << "slot " << s << " still raised";
        EXPECT_FALSE(Form().ChuPai.IsLoaded() && Form().ChuPai->isVisible());
        EXPECT_FALSE(Form().frmSelect.IsLoaded());
        EXPECT_TRUE(Form().isEnabled());

        EXPECT_FALSE(Form().ucAlarm->isVisible());
        EXPECT_FALSE(Form().Timerformer->isActive()) << "the last-trick view still runs";
        EXPECT_TRUE(g_bLastTrickOK);
        EXPECT_EQ(nine_->isVisible(), trickStays);
        if (Form().trmForUc->isActive())
            Form().trmForUc_Timer();
        EXPECT_FALSE(Form().ucAlarm->isVisible());

        // Neither a right click on the table nor the countdown plays or passes for him.
        ClickOn(Form().Pic1, Qt::RightButton);
        EXPECT_FALSE(Form().ChuPai.IsLoaded() && Form().ChuPai->isVisible());
        EXPECT_FALSE(Form().frmSelect.IsLoaded());
        const std::set<int> queued = QueuedWhileTicking(20 * 12);
        EXPECT_EQ(queued.count(InstrPlay), 0u) << "a play or pass after the hand";
        EXPECT_TRUE(ReceivedBlocks(server_, InstrPlay).empty());
    }

    peers::TableServer server_;
    ImageControl *nine_ = nullptr;
};

TEST_P(HandEnds, EndsWhatOfTheHandIsOpen)
{
    const auto &[open, path] = GetParam();
    if (open == Open::Claiming)
        OpenClaiming();
    else
        OpenPlayTurn();
    if (HasFatalFailure())
        return;

    path.end();

    if (open == Open::Claiming)
        ExpectClaimingOver();
    else
        ExpectPlayTurnOver(path.trickStays);
}

void Dispatch(const QByteArray &bytes)
{
    InstructionBlock msg = Block(bytes);
    HandleInstruction(msg);
}

const std::vector<EndPath> kPaths{
    {"Result",
     [] {
         peers::SeatResultFields seat;
         seat.seatBit = kTop;
         Dispatch(peers::SeatResult(seat));
     },
     true},
    {"Departure",
     [] {
         Dispatch(peers::MakeBlock(InstrPlayerLeft, {{16, 't'}, {17, 'o'}, {18, 'p'}}));
     },
     false},
    {"PlayersLeft",
     [] {
         Dispatch(peers::MakeBlock(InstrTableState, {{15, 1}, {6, 15 - kLeft}}));
     },
     true},
    {"OwnCoinShortage",
     [] {
         Dispatch(peers::MakeBlock(InstrTableState, {{15, 3}, {6, 15 - kLocalSeat}}));
     },
     true},
    {"ServerNotice",
     [] {
         SkipSleepsForTesting(true); // its two seconds without the message loop
         Dispatch(peers::MakeBlock(InstrNotice, {{16, 'b'}, {17, 'y'}, {18, 'e'}}));
     },
     true},
    {"ExitDialog", [] { frmExit_pbCloseMe_Click(); }, false},
    {"LobbyLeaveRequest", [] { TableWndProc(kLobbyLeaveRequest, 0, 0); }, false},
    {"SilenceWatchdog",
     [] {
         g_nSilenceTicks = kSilencePassesMax;
         for (int i = 0; i < 2; ++i)
             TimerBong_Timer();
     },
     false},
    {"NobodyClaimed", [] { Dispatch(peers::VexarReport(16, 4, 7)); }, false},
    {"NextDeal", [] { Dispatch(peers::DealBlock(kLocalSeat, TwelveCards())); }, false},
};

INSTANTIATE_TEST_SUITE_P(
    EveryPath, HandEnds,
    testing::Combine(testing::Values(Open::Claiming, Open::PlayTurn), testing::ValuesIn(kPaths)),
    [](const testing::TestParamInfo<std::tuple<Open, EndPath>> &info) {
        return std::string(std::get<0>(info.param) == Open::Claiming ? "Claiming" : "PlayTurn") +
               "_" + std::get<1>(info.param).name;
    });

} // namespace
