// The lobby link: messages to the lobby window and the lobby's requests through the table
// window's procedure, in each state of the table, with the lobby program in a process of its
// own and, for the listener's path, a test lobby in this process.
#include "connection_test_support.h"

#include "blocks.h"
#include "game/connection/leave_table.h"
#include "game/lobby_link.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/window_link.h"
#include "platform/window_listener.h"
#include "protocol/instruction_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/picture_ids.h"
#include "table/main_form.h"
#include "table/table_state.h"
#include "table/window/window_procedure.h"
#include "table_server.h"
#include "test_lobby.h"
#include "wait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const QString kNoLobby = QStringLiteral("不存在的大厅");

class LobbyLink : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        ASSERT_TRUE(server_.Listen());
    }
    // Connected, logged in and between games.
    void Seated()
    {
        ASSERT_TRUE(ConnectTo(server_));
        g_bLoggedIn = true;
        g_bCanReconnect = true;
        g_Seats[0].SeatBit = 2;
        for (int k : {kSlotSend, kSlotReceive, kSlotLinkWatch})
            g_TimerOn[std::size_t(k)] = true;
        Form().TimerBong->start();
    }
    // Runs a request and returns how long it took in ms. The leave waits are lower bounds; the
    // upper ones leave a loaded machine 2.5 s and only catch a wait of another length.
    qint64 Request(std::uint32_t msg)
    {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(TableWndProc(msg, 0, 0), 0u);
        return clock.elapsed();
    }
    bool LeaveBlockArrives()
    {
        return server_.WaitForInstruction(InstrReady, 3000) &&
               ReceivedBlocks(server_, InstrReady).front() == LeaveBlock();
    }
    static InstructionBlock LeaveBlock()
    {
        InstructionBlock b;
        b[3] = 16;
        b[6] = 2;
        b[15] = 1;
        return b;
    }
    void ExpectTableLeft()
    {
        EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
        EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]);
        EXPECT_FALSE(g_TimerOn[kSlotReceive]);
        EXPECT_FALSE(Form().TimerBong->isActive());
        EXPECT_FALSE(g_bCanReconnect);
        EXPECT_TRUE(Form().isMinimized());
    }
    std::vector<std::uint32_t> Posted()
    {
        EXPECT_TRUE(Lobby().Sync());
        std::vector<std::uint32_t> out;
        for (const LobbyLine &l : Lobby().Messages())
            if (!l.send)
                out.push_back(l.message);
        return out;
    }

    peers::TableServer server_;
};

// --- Messages to the lobby ---

TEST_F(LobbyLink, PostsReachTheLobbyWindowAndAreTraced)
{
    PostToLobby(kLobbyDealt);
    ASSERT_TRUE(Lobby().WaitFor(kLobbyDealt));
    const auto out = trace_.Events(QStringLiteral("lobby"), QStringLiteral("out"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], QStringList({"lobby", "out", "0x467", "0", "0"}));
}

TEST_F(LobbyLink, APostToAMissingLobbyDoesNothing)
{
    g_sLobbyCaption = kNoLobby;
    PostToLobby(kLobbyDealt);
    EXPECT_TRUE(trace_.Events(QStringLiteral("lobby")).empty());
}

TEST_F(LobbyLink, RestoreAndMinimiseAreSystemCommandsTheLobbyAnswers)
{
    RestoreLobbyWindow();
    MinimizeLobbyWindow();
    ASSERT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 2, true));
    const auto m = Lobby().Messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].wParam, platform::kScRestore);
    EXPECT_EQ(m[1].wParam, platform::kScMinimize);
    EXPECT_EQ(trace_.Events(QStringLiteral("lobby"), QStringLiteral("out")).size(), 2u);
}

TEST_F(LobbyLink, WithAnEmptyCaptionRestoreAndMinimiseDoNothing)
{
    g_sLobbyCaption = QStringLiteral("   ");
    RestoreLobbyWindow();
    MinimizeLobbyWindow();
    EXPECT_TRUE(trace_.Events(QStringLiteral("lobby")).empty());
}

TEST_F(LobbyLink, RestoringOrMinimisingAMissingLobbyEndsTheProgram)
{
    EXPECT_EXIT(
        {
            g_sLobbyCaption = kNoLobby;
            RestoreLobbyWindow();
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "morvask: the lobby window .* is not there");
    EXPECT_EXIT(
        {
            g_sLobbyCaption = kNoLobby;
            MinimizeLobbyWindow();
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "morvask: the lobby window .* is not there");
    EXPECT_EQ(trace_.Events(QStringLiteral("end")).size(), 2u);
}

// --- The lobby's requests ---

TEST_F(LobbyLink, TheQueryIsAnsweredByTheGamesPhase)
{
    g_bInGame = true;
    Request(kLobbyQuery);
    g_bInGame = false;
    Request(kLobbyQuery);
    EXPECT_EQ(Posted(), (std::vector<std::uint32_t>{kLobbyGameRunning, kLobbyTableClosed}));
    const auto in = trace_.Events(QStringLiteral("lobby"), QStringLiteral("in"));
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].value(2), QStringLiteral("0x465"));
}

TEST_F(LobbyLink, ACloseRequestWhileTheLoginIsPendingOrDuringAGameChangesNothing)
{
    Seated();
    g_bLoginPending = true;
    Request(kLobbyCloseRequest);
    g_bLoginPending = false;
    g_bInGame = true;
    Request(kLobbyCloseRequest);
    EXPECT_EQ(Posted(), (std::vector<std::uint32_t>{kLobbyLoginPending, kLobbyGameRunning}));
    EXPECT_EQ(Form().Winsock1->State(), platform::sckConnected);
    EXPECT_TRUE(g_TimerOn[kSlotLinkWatch]);
    EXPECT_TRUE(g_bInGame);
    EXPECT_TRUE(server_.ReceivedWith(InstrReady).empty());
}

TEST_F(LobbyLink, ACloseRequestBetweenGamesLeavesAfterTheLeaveBlockAndAnswers)
{
    Seated();
    const qint64 took = Request(kLobbyCloseRequest);
    EXPECT_GE(took, 400);
    EXPECT_LT(took, 400 + 2500);
    EXPECT_TRUE(LeaveBlockArrives());
    ExpectTableLeft();
    EXPECT_EQ(Posted(), std::vector<std::uint32_t>{kLobbyTableClosed});
    EXPECT_EQ(Lobby().Count(platform::kWmSysCommand, true), 0) << "the lobby is not restored";
}

TEST_F(LobbyLink, AfterAReconnectionLeavingWaitsEightTenthsOfASecond)
{
    Seated();
    g_bReconnected = true;
    const qint64 took = Request(kLobbyCloseRequest);
    EXPECT_GE(took, 800);
    EXPECT_LT(took, 800 + 2500);
    EXPECT_TRUE(LeaveBlockArrives());
}

TEST_F(LobbyLink, ACloseRequestWithTheLinkDownClearsTheTableWithoutWaiting)
{
    g_TimerOn[kSlotLinkWatch] = true;
    // On a driven clock that moves 10 ms at each reading: a wait reads it until its time has
    // passed, so the 0.4 s leave wait or the socket close wait would move it by their length,
    // however fast or slow the machine is.
    std::uint32_t now = 0;
    platform::SetTickSourceForTesting([&now] { return now += 10; });
    Request(kLobbyCloseRequest);
    platform::SetTickSourceForTesting(nullptr);
    EXPECT_LT(now, 400u) << "the request waited on the clock";
    EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]);
    EXPECT_EQ(Posted(), std::vector<std::uint32_t>{kLobbyTableClosed});
}

TEST_F(LobbyLink, ACloseRequestIsIgnoredWhenTheLobbyWindowIsMissing)
{
    Seated();
    g_sLobbyCaption = kNoLobby;
    Request(kLobbyCloseRequest);
    EXPECT_EQ(Form().Winsock1->State(), platform::sckConnected);
    EXPECT_TRUE(g_TimerOn[kSlotLinkWatch]);
}

TEST_F(LobbyLink, ALeaveRequestLeavesAtOnceEvenDuringAGameAndIsNotAnswered)
{
    Seated();
    g_bInGame = true;
    Request(kLobbyLeaveRequest);
    EXPECT_TRUE(LeaveBlockArrives());
    ExpectTableLeft();
    EXPECT_FALSE(g_bInGame);
    EXPECT_TRUE(Posted().empty());
}

// The hand on the table goes with it: the minimised window shows no cards, play buttons or
// bomb when it comes back for the next table.
TEST_F(LobbyLink, ALeaveRequestDuringAGameTakesTheHandOffTheTable)
{
    Seated();
    g_bInGame = true;
    MainForm &f = Form();
    std::vector<QWidget *> onShow = {f.cardImage0[0], f.cardImage1[0], f.Operation[0],
                                     f.Operation[2], f.bombPlayer};
    for (QWidget *w : onShow)
        w->show();
    g_Seats[0].CardCount = 12;
    Request(kLobbyLeaveRequest);
    EXPECT_TRUE(LeaveBlockArrives());
    ExpectTableLeft();
    for (QWidget *w : onShow)
        EXPECT_FALSE(w->isVisibleTo(&f)) << w->objectName().toStdString();
    EXPECT_EQ(g_Seats[0].CardCount, 0);
}

// A connection the login has not yet gone out on is nobody's seat at the server: leaving it
// sends no leave block ahead of a login.
TEST_F(LobbyLink, ALeaveRequestBeforeTheLoginSendsNoLeaveBlock)
{
    g_ServerAddr = {QStringLiteral("127.0.0.1"), server_.Port()};
    Request(kLobbyConnectRequest);
    Form().TimerBong->stop(); // the login slot waits for a tick that does not come
    ASSERT_TRUE(
        peers::WaitUntil([&] { return Form().Winsock1->State() == platform::sckConnected; }, 3000));
    ASSERT_TRUE(server_.WaitForConnections(1, 3000));
    Request(kLobbyLeaveRequest);
    ExpectTableLeft();
    peers::RunEventsFor(300);
    EXPECT_TRUE(server_.Received().empty());
}

TEST_F(LobbyLink, AConnectRequestConnectsDirectlyAndArmsTheLogin)
{
    g_ServerAddr = {QStringLiteral("127.0.0.1"), server_.Port()};
    g_bGameMode = false;
    g_ButtonDown[2] = true;
    Form().Number->show();
    g_nRecvWrite = 100;
    Request(kLobbyConnectRequest);
    EXPECT_TRUE(g_bGameMode);
    EXPECT_EQ(g_nRecvWrite, 0);
    EXPECT_TRUE(g_TimerOn[kSlotLogin]);
    EXPECT_EQ(g_TimerTicks[kSlotLogin], 0);
    EXPECT_TRUE(Form().TimerBong->isActive());
    EXPECT_FALSE(g_ButtonDown[2]);
    EXPECT_TRUE(Form().Number->isHidden());
    EXPECT_TRUE(Form().ucTimeFrame->isHidden());
    const auto pictures = trace_.Events(QStringLiteral("picture"), QStringLiteral("AnNiu(2)"));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].value(2).toInt(), PictureId(g_ButtonRes, 4));
    EXPECT_TRUE(server_.WaitForConnections(1, 3000));
    EXPECT_TRUE(
        peers::WaitUntil([&] { return Form().Winsock1->State() == platform::sckConnected; }, 3000));
}

TEST_F(LobbyLink, AConnectRequestInAnotherModeMakesNoConnection)
{
    g_nProxyType = 3;
    g_ServerAddr = {QStringLiteral("127.0.0.1"), server_.Port()};
    Request(kLobbyConnectRequest);
    peers::RunEventsFor(100);
    EXPECT_EQ(server_.ConnectionsAccepted(), 0);
    EXPECT_FALSE(g_TimerOn[kSlotLogin]);
    EXPECT_FALSE(g_ButtonDown[2]);
}

TEST_F(LobbyLink, OtherMessagesGoOnToTheWindowsOwnProcedure)
{
    std::vector<platform::WindowMessage> seen;
    g_lpPrevWndProc = [&](const platform::WindowMessage &m) {
        seen.push_back(m);
        return 77u;
    };
    g_bInGame = true;
    EXPECT_EQ(TableWndProc(platform::kWmSysCommand, platform::kScMinimize, 5), 77u);
    EXPECT_EQ(TableWndProc(0x401, 1, 2), 77u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, platform::kWmSysCommand);
    EXPECT_EQ(seen[0].wParam, platform::kScMinimize);
    EXPECT_EQ(seen[0].lParam, 5u);
    EXPECT_EQ(seen[1].message, 0x401u);
    EXPECT_TRUE(g_bInGame);
    EXPECT_TRUE(Posted().empty());
    g_lpPrevWndProc = nullptr;
    EXPECT_EQ(TableWndProc(0x401, 0, 0), 0u);
}

// The whole path: a lobby posts to the table window's listener, which runs TableWndProc.
TEST_F(LobbyLink, RequestsThroughTheWindowListenerAndMalformedFramesChangeNothing)
{
    peers::TestLobby lobby;
    const QString lobbyCaption = QStringLiteral("进程内大厅");
    ASSERT_TRUE(lobby.Listen(lobbyCaption));
    g_sLobbyCaption = lobbyCaption;
    platform::WindowListener table;
    table.SetHandler([](const platform::WindowMessage &m) { return TableWndProc(m); });
    const QString tableCaption = QStringLiteral("kelto-lobby-link-test");
    ASSERT_TRUE(table.Listen(tableCaption));

    // Short frames and frames of an unknown kind never reach the procedure.
    QLocalSocket raw;
    raw.connectToServer(peers::WindowSocketFile(lobby.Folder(), tableCaption));
    ASSERT_TRUE(raw.waitForConnected(2000));
    QByteArray unknownKind(16, '\0');
    unknownKind[0] = 7;
    unknownKind[4] = char(0x65);
    unknownKind[5] = 0x04;
    raw.write(unknownKind);
    raw.write(QByteArray(10, '\x01'));
    raw.flush();
    raw.disconnectFromServer();
    peers::RunEventsFor(200);
    EXPECT_TRUE(trace_.Events(QStringLiteral("lobby"), QStringLiteral("in")).empty());

    g_bInGame = true;
    ASSERT_TRUE(lobby.PostToWindow(tableCaption, kLobbyQuery));
    ASSERT_TRUE(lobby.WaitForMessage(kLobbyGameRunning, 3000));
    EXPECT_EQ(lobby.Messages().size(), 1u);
}

// --- Requests during a way out ---

struct Crossing
{
    const char *name;
    std::function<void()> wayOut;
    std::uint32_t request; // posted by the lobby while the way out waits after the leave block
};

void PrintTo(const Crossing &c, std::ostream *os)
{
    *os << c.name;
}

class RequestDuringAWayOut : public LobbyLink, public testing::WithParamInterface<Crossing>
{};

// The request runs once the way out has ended: a leave sends no second leave block, and a
// connect request leaves the client connecting, not torn down by the way out's clean-up.
TEST_P(RequestDuringAWayOut, RunsAfterIt)
{
    const Crossing &c = GetParam();
    g_ServerAddr = {QStringLiteral("127.0.0.1"), server_.Port()};
    Seated();
    Form().show();
    QTimer::singleShot(150, [&c] { TableWndProc(c.request, 0, 0); });
    c.wayOut();
    EXPECT_TRUE(LeaveBlockArrives());
    if (c.request == kLobbyConnectRequest) {
        EXPECT_TRUE(g_TimerOn[kSlotLogin]);
        EXPECT_TRUE(Form().TimerBong->isActive());
        EXPECT_FALSE(g_ButtonDown[2]);
        ASSERT_TRUE(server_.WaitForConnections(2, 3000));
        EXPECT_TRUE(peers::WaitUntil(
            [&] { return Form().Winsock1->State() == platform::sckConnected; }, 3000));
    } else {
        ExpectTableLeft();
        if (c.request == kLobbyCloseRequest) {
            EXPECT_TRUE(Lobby().WaitFor(kLobbyTableClosed)) << "the close request is answered";
        }
        peers::RunEventsFor(300);
        EXPECT_EQ(server_.ConnectionsAccepted(), 1);
    }
    EXPECT_EQ(server_.ReceivedWith(InstrReady).size(), 1u) << "one leave block";
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, RequestDuringAWayOut,
    testing::Values(
        Crossing{"ExitDialogThenLeave", [] { frmExit_pbCloseMe_Click(); }, kLobbyLeaveRequest},
        Crossing{"ExitDialogThenClose", [] { frmExit_pbCloseMe_Click(); }, kLobbyCloseRequest},
        Crossing{"ExitDialogThenConnect", [] { frmExit_pbCloseMe_Click(); }, kLobbyConnectRequest},
        Crossing{"LeaveThenLeave", [] { TableWndProc(kLobbyLeaveRequest, 0, 0); },
                 kLobbyLeaveRequest},
        Crossing{"LeaveThenConnect", [] { TableWndProc(kLobbyLeaveRequest, 0, 0); },
                 kLobbyConnectRequest}),
    [](const testing::TestParamInfo<Crossing> &info) { return std::string(info.param.name); });

} // namespace
