// Every way off the table while the reading chooser is open, on a laid-out table window with a
// live loopback link: the chooser and the illegal-play notice go, a notice that ends the table
// takes the player's click, and at the next table the start button sends the ready block.
#include "blocks.h"
#include "connection_test_support.h"
#include "game/dispatcher.h"
#include "game/leave_table.h"
#include "game/lobby_link.h"
#include "game/reconnection.h"
#include "game/scheduler.h"
#include "game/scheduler_state.h"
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
#include "table/image_control.h"
#include "table/main_form.h"
#include "table/other_exit_form.h"
#include "table/reconnect_form.h"
#include "table/select_form.h"
#include "table/sound.h"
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

class WaysOut;

// How the table ends, and how the player answers a notice it leaves.
enum class Answer { None, NoticeOk, NoticeCancelThenStart };
struct WayOut
{
    std::string name;
    std::function<void(WaysOut &)> leave;
    Answer answer = Answer::None;
};
void PrintTo(const WayOut &w, std::ostream *os)
{
    *os << w.name;
}

class WaysOut : public TableTest, public testing::WithParamInterface<WayOut>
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

    void Dispatch(InstructionBlock b) { HandleInstruction(b); }

    bool TurnDialogsGone()
    {
        return !Form().frmSelect.IsLoaded() && !Form().ChuPai.IsLoaded() && Form().isEnabled();
    }

    peers::TableServer server_;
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
        WayOut{"ExitDialog", [](WaysOut &) { frmExit_pbCloseMe_Click(); }},
        WayOut{"LobbyLeaveRequest", [](WaysOut &) { TableWndProc(kLobbyLeaveRequest, 0, 0); }},
        WayOut{"LobbyCloseRequestBetweenGames",
               [](WaysOut &) {
                   g_bInGame = false;
                   TableWndProc(kLobbyCloseRequest, 0, 0);
               }},
        WayOut{"SilenceWatchdog",
               [](WaysOut &t) {
                   g_nSilenceTicks = kSilencePassesMax;
                   t.Tick(2);
               }},
        WayOut{"ReconnectionGivenUp",
               [](WaysOut &t) {
                   t.Form().Winsock1->Close();
                   g_bLoggedIn = false;
                   ReconnectForm *worker = t.Form().frmReconnect.Load();
                   g_nReconnectTries = kReconnectMaxTries;
                   worker->TimerCount_Timer();
               },
               Answer::NoticeOk},
        WayOut{"Departure", [](WaysOut &t) { t.Dispatch(TableStateBlock(1, 15 - 8)); },
               Answer::NoticeOk},
        WayOut{"DepartureThenTheStartButton",
               [](WaysOut &t) {
                   g_ButtonDown[kButtonReady] = false; // released by the player's departure (21)
                   t.Dispatch(TableStateBlock(1, 15 - 8));
               },
               Answer::NoticeCancelThenStart},
        WayOut{"OwnCoinShortage",
               [](WaysOut &t) { t.Dispatch(TableStateBlock(3, 15 - kLocalSeat)); },
               Answer::NoticeOk},
        WayOut{"ServerNotice", [](WaysOut &t) { t.Dispatch(ServerNotice()); }, Answer::NoticeOk}),
    [](const testing::TestParamInfo<WayOut> &info) { return info.param.name; });

} // namespace
