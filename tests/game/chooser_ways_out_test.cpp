// Every way off the table while the reading chooser is open, on a laid-out table window with a
// live loopback link: the chooser and the illegal-play notice go, a notice that ends the table
// takes the player's click, and at the next table the start button sends the ready block. A
// notice that ends the table, and a departure, end the local player's open turn with them.
#include "blocks.h"
#include "connection_test_support.h"
#include "game/connection/dispatcher.h"
#include "game/connection/leave_table.h"
#include "game/connection/reconnection.h"
#include "game/connection/scheduler.h"
#include "game/connection/scheduler_state.h"
#include "game/lobby_link.h"
#include "game/seats/ready_countdown.h"
#include "laid_out_table.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/timer_slots.h"
#include "rules/cards.h"
#include "state/connection_settings.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/turn_plays.h"
#include "table/controls/image_control.h"
#include "table/dialogs/other_exit_form.h"
#include "table/dialogs/reconnect_form.h"
#include "table/dialogs/select_form.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/table_input.h"
#include "table/table_state.h"
#include "table_server.h"
#include "wait.h"

#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

namespace {

using table_test::Card;

constexpr std::uint8_t kLocalSeat = 4;

// As the system delivers them: QTest marks the events spontaneous, and a disabled window
// drops them.
void ClickOn(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(w, button, {}, w->rect().center());
}

InstructionBlock TableStateBlock(std::uint8_t report, std::uint8_t mask)
{
    InstructionBlock b;
    b[kInstrByte] = InstrTableState;
    b[15] = report;
    b[kSeatByte] = mask;
    return b;
}

InstructionBlock ServerNotice()
{
    InstructionBlock b;
    b[kInstrByte] = InstrNotice;
    const char text[] = "closing";
    for (std::size_t i = 0; i + 1 < sizeof text; ++i)
        b[16 + i] = std::uint8_t(text[i]);
    return b;
}

InstructionBlock ReadyBlock()
{
    InstructionBlock b;
    b[kInstrByte] = InstrReady;
    b[kSeatByte] = kLocalSeat;
    b[15] = 1;
    return b;
}

// The laid-out table window linked to a table server, logged in, with the local seat known.
class LinkedTable : public TableTest
{
public:
    using TableTest::Form;
    using TableTest::Tick;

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
        g_Seats[0].SeatBit = kLocalSeat;
        for (const int k : {kSlotSend, kSlotReceive, kSlotLinkWatch, kSlotPlayCountdown})
            g_TimerOn[std::size_t(k)] = true;
        TakeQueuedBlocks();
    }

    void Dispatch(InstructionBlock b) { HandleInstruction(b); }

    peers::TableServer server_;
};

// How the table ends, and how the player answers a notice it leaves.
enum class Answer { None, NoticeOk, NoticeCancelThenStart };
struct WayOut
{
    std::string name;
    std::function<void(LinkedTable &)> leave;
    Answer answer = Answer::None;
};
void PrintTo(const WayOut &w, std::ostream *os)
{
    *os << w.name;
}

class WaysOut : public LinkedTable, public testing::WithParamInterface<WayOut>
{
public:
    // The player's turn in a game: a refused play left the notice up, and the raised 8-7-6-5
    // with a wild card reads two ways, so the right click opens the chooser.
    void ChooserOpen()
    {
        g_bInGame = true;
        g_bMyTurn = g_bCanPlay = true;
        g_vLastType = PlayNone;
        Form().ChuPai->show();
        table_test::DealLocalHand(Form(),
                                  {Card(8, 1, false, 8), Card(7, 2, false, 7), Card(6, 4, false, 6),
                                   Card(5, 8, false, 5), Card(4, 1, true, 40)});
        for (int s = 0; s < g_Seats[0].CardCount; ++s) {
            ImageControl *card =
                Form().cardImage0[std::size_t(g_Seats[0].Cards[std::size_t(s)].PicIndex)];
            card->move(card->x(), g_nHandTop - card->height() / 5);
        }
        QTest::mousePress(Form().Pic1, Qt::RightButton, {}, Form().Pic1->rect().center());
        QTest::mouseRelease(Form().Pic1, Qt::RightButton, {}, Form().Pic1->rect().center());
    }

    bool TurnDialogsGone()
    {
        return !Form().frmSelect.IsLoaded() && !Form().ChuPai.IsLoaded() && Form().isEnabled();
    }
};

TEST_P(WaysOut, TheChooserGoesAndTheNextTableTakesTheStartClick)
{
    ChooserOpen();
    ASSERT_TRUE(Form().frmSelect.IsLoaded());
    ASSERT_TRUE(Form().frmSelect->isVisible());
    ASSERT_FALSE(Form().isEnabled());
    EXPECT_TRUE(TakeQueuedBlocks().empty());

    GetParam().leave(*this);

    if (GetParam().answer != Answer::None) {
        OtherExitForm *notice = Form().frmOtherExit.IfLoaded();
        ASSERT_NE(notice, nullptr);
        ASSERT_TRUE(notice->isVisible());
        EXPECT_FALSE(Form().frmSelect.IsLoaded()) << "the chooser is not left over the notice";
        EXPECT_TRUE(notice->isEnabled()) << "the notice takes the player's answer";
        if (GetParam().answer == Answer::NoticeOk) {
            ClickOn(notice->imgOK);
        } else {
            ClickOn(notice->imgCancel);
            EXPECT_FALSE(Form().frmOtherExit.IsLoaded());
            ClickOn(Form().AnNiu[kButtonReady]); // the table has ended: this leaves it
        }
        peers::RunEventsFor(0);
    }
    EXPECT_TRUE(TurnDialogsGone());
    EXPECT_TRUE(Form().isMinimized());
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);

    // The next table: the lobby connects the client again; the server accepts the login and
    // seats the local player, whose player information frees the start button.
    peers::PlayerInfoFields own;
    own.localBit = own.seatBit = kLocalSeat;
    own.nicknameGbk = "me";
    own.account = "player";
    server_.SendOnInstruction(InstrLogin, peers::PlayerInfo(own));
    g_ServerAddr = {QStringLiteral("127.0.0.1"), server_.Port()};
    const int before = server_.ConnectionsAccepted();
    TableWndProc(kLobbyConnectRequest, 0, 0);
    ASSERT_TRUE(peers::WaitUntil(
        [&] {
            Tick();
            const auto logins = server_.ReceivedWith(InstrLogin);
            return !logins.empty() && logins.back().connection == before + 1 && g_bLoggedIn &&
                   !g_bLoginPending && g_Seats[0].SeatBit == kLocalSeat &&
                   !g_ButtonDown[kButtonReady];
        },
        5000));
    EXPECT_FALSE(g_bOtherLeft);
    Form().showNormal();
    server_.ClearReceived();
    ClickOn(Form().AnNiu[kButtonReady]);
    Tick(2);
    ASSERT_TRUE(server_.WaitForInstruction(InstrReady, 3000));
    const auto sent = server_.ReceivedWith(InstrReady);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].connection, before + 1);
    EXPECT_EQ(FromBytes(sent[0].bytes), ReadyBlock());
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, WaysOut,
    testing::Values(
        WayOut{"ExitDialog", [](LinkedTable &) { frmExit_pbCloseMe_Click(); }},
        WayOut{"LobbyLeaveRequest", [](LinkedTable &) { TableWndProc(kLobbyLeaveRequest, 0, 0); }},
        WayOut{"LobbyCloseRequestBetweenGames",
               [](LinkedTable &) {
                   g_bInGame = false;
                   TableWndProc(kLobbyCloseRequest, 0, 0);
               }},
        WayOut{"SilenceWatchdog",
               [](LinkedTable &t) {
                   g_nSilenceTicks = kSilencePassesMax;
                   t.Tick(2);
               }},
        WayOut{"ReconnectionGivenUp",
               [](LinkedTable &t) {
                   t.Form().Winsock1->Close();
                   g_bLoggedIn = false;
                   ReconnectForm *worker = t.Form().frmReconnect.Load();
                   g_nReconnectTries = kReconnectMaxTries;
                   // The worker's own timer, cut short, makes the give-up's tick.
                   worker->TimerReconnect->stop();
                   worker->TimerCount->setInterval(10);
                   worker->TimerCount->start();
                   peers::WaitUntil([&t] { return t.Form().frmOtherExit.IsLoaded(); }, 3000);
               },
               Answer::NoticeOk},
        WayOut{"Departure", [](LinkedTable &t) { t.Dispatch(TableStateBlock(1, 15 - 8)); },
               Answer::NoticeOk},
        WayOut{"DepartureThenTheStartButton",
               [](LinkedTable &t) {
                   g_ButtonDown[kButtonReady] = false; // released by the player's departure (21)
                   t.Dispatch(TableStateBlock(1, 15 - 8));
               },
               Answer::NoticeCancelThenStart},
        WayOut{"OwnCoinShortage",
               [](LinkedTable &t) { t.Dispatch(TableStateBlock(3, 15 - kLocalSeat)); },
               Answer::NoticeOk},
        WayOut{"ServerNotice", [](LinkedTable &t) { t.Dispatch(ServerNotice()); },
               Answer::NoticeOk}),
    [](const testing::TestParamInfo<WayOut> &info) { return info.param.name; });

// --- The local turn ends with the table ---

constexpr std::uint8_t kRightSeat = 2; // seen from seat 4

std::uint32_t Value(int rank, int suitBit, int id)
{
    return std::uint32_t(id) << 24 | std::uint32_t(rank) << 8 | std::uint32_t(suitBit);
}

class TurnEnd : public LinkedTable
{
public:
    // The right seat plays 3-4-5-6-7 and hands the turn to the local seat, which holds
    // 8-7-6-5 and a wild card.
    void OpenTurn()
    {
        g_bInGame = true;
        for (int p = 1; p <= 3; ++p) {
            g_Seats[std::size_t(p)].CardCount = 12;
            for (int i = 0; i < 12; ++i)
                g_Seats[std::size_t(p)].Cards[std::size_t(i)] = {0, i};
        }
        g_Seats[3].Name = QStringLiteral("right");
        table_test::DealLocalHand(Form(),
                                  {Card(8, 1, false, 8), Card(7, 2, false, 7), Card(6, 4, false, 6),
                                   Card(5, 8, false, 5), Card(4, 1, true, 40)});
        Dispatch(FromBytes(peers::PlayReport(kRightSeat, kLocalSeat, 2, 0, 3,
                                             {Value(7, 1, 31), Value(6, 2, 32), Value(5, 4, 33),
                                              Value(4, 8, 34), Value(3, 1, 35)})));
        // The turn clock loads from a form timer, however late a loaded machine runs it.
        ASSERT_TRUE(peers::WaitUntil([&] { return Form().ucTimeFrame->isVisible(); }, 5000));
    }

    ImageControl *HandCard(int slot)
    {
        return Form().cardImage0[std::size_t(g_Seats[0].Cards[std::size_t(slot)].PicIndex)];
    }

    // Raises the cards of these slots by clicking those that lie on the hand line.
    void Raise(std::initializer_list<int> handSlots)
    {
        for (const int s : handSlots) {
            if (HandCard(s)->y() >= g_nHandTop)
                ClickOn(HandCard(s));
        }
        for (const int s : handSlots)
            ASSERT_LT(HandCard(s)->y(), g_nHandTop);
    }

    bool TurnOpen()
    {
        bool buttons = true;
        for (std::size_t k = 0; k < 3; ++k)
            buttons =
                buttons && Form().Operation[k]->isVisible() && Form().Operation[k]->isEnabled();
        return buttons && g_bMyTurn && g_bCanPlay && g_TimerOn[kSlotPlayCountdown] &&
               Form().Number->isVisible() && Form().ucTimeFrame->isVisible();
    }

    void ExpectTurnOver()
    {
        EXPECT_FALSE(g_bCanPlay);
        EXPECT_FALSE(g_bMyTurn);
        EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
        EXPECT_FALSE(Form().Number->isVisible());
        EXPECT_FALSE(Form().ucTimeFrame->isVisible());
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_FALSE(Form().Operation[k]->isVisible()) << "button " << k;
        EXPECT_FALSE(Form().frmSelect.IsLoaded());
        EXPECT_FALSE(Form().ChuPai.IsLoaded() && Form().ChuPai->isVisible());
        EXPECT_TRUE(Form().isEnabled());
    }
};

class TableEndNotice : public TurnEnd, public testing::WithParamInterface<WayOut>
{};

TEST_P(TableEndNotice, EndsTheOpenTurnAndTakesItsOk)
{
    OpenTurn();
    Raise({0, 1, 2, 3, 4});
    ASSERT_TRUE(TurnOpen());

    GetParam().leave(*this);
    OtherExitForm *notice = Form().frmOtherExit.IfLoaded();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisible());
    ExpectTurnOver();
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(HandCard(s)->y(), g_nHandTop) << "slot " << s;

    // The cards read two ways, but the turn is over: the right click opens no chooser.
    Raise({0, 1, 2, 3, 4});
    ClickOn(HandCard(2), Qt::RightButton);
    EXPECT_FALSE(Form().frmSelect.IsLoaded());
    EXPECT_TRUE(notice->isEnabled());

    // Nor does the countdown pass for the player while the notice waits for the answer.
    Tick(20 * 12);
    peers::RunEventsFor(200);
    for (const InstructionBlock &b : TakeQueuedBlocks())
        EXPECT_NE(b[kInstrByte], InstrPlay);
    EXPECT_TRUE(ReceivedBlocks(server_, InstrPlay).empty());

    ClickOn(notice->imgOK);
    peers::RunEventsFor(0);
    EXPECT_FALSE(Form().frmOtherExit.IsLoaded());
    EXPECT_TRUE(Form().isMinimized());
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
}

INSTANTIATE_TEST_SUITE_P(
    EveryNotice, TableEndNotice,
    testing::Values(WayOut{"PlayersLeft",
                           [](LinkedTable &t) { t.Dispatch(TableStateBlock(1, 15 - 8)); }},
                    WayOut{"ServerNotice", [](LinkedTable &t) { t.Dispatch(ServerNotice()); }}),
    [](const testing::TestParamInfo<WayOut> &info) { return info.param.name; });

TEST_F(TurnEnd, ADepartureTakesTheIllegalPlayNoticeWithTheTurn)
{
    OpenTurn();
    Raise({0, 3}); // 8 and 5: no play at all
    ClickOn(HandCard(0), Qt::RightButton);
    ASSERT_TRUE(Form().ChuPai.IsLoaded() && Form().ChuPai->isVisible());
    ASSERT_TRUE(TurnOpen());

    Dispatch(FromBytes(peers::MakeBlock(InstrPlayerLeft,
                                        {{16, 'r'}, {17, 'i'}, {18, 'g'}, {19, 'h'}, {20, 't'}})));
    EXPECT_TRUE(g_Seats[3].Name.isEmpty());
    ExpectTurnOver();
}

TEST_F(TurnEnd, ANoticeBetweenGamesLeavesTheReadyCountdownItsClock)
{
    g_TimerOn[kSlotPlayCountdown] = false; // stopped by the last hand's result
    StartReadyCountdown(15);
    ASSERT_TRUE(Form().Number->isVisible());
    ASSERT_TRUE(Form().ucTimeFrame->isVisible());

    Dispatch(ServerNotice());
    ASSERT_TRUE(Form().frmOtherExit.IsLoaded());
    EXPECT_TRUE(g_TimerOn[kSlotReadyCountdown]);
    EXPECT_TRUE(Form().Number->isVisible());
    EXPECT_TRUE(Form().ucTimeFrame->isVisible());
}

} // namespace
