// Reconnection after a lost link: the rewrite into the reconnect block, one attempt in each
// connection mode, the worker window's attempts against a refusing server and its give-up, and
// the whole road from a dropped link back to the logged-in state on real timers.
#include "connection_test_support.h"

#include "blocks.h"
#include "game/connection/handler_guard.h"
#include "game/connection/leave_table.h"
#include "game/connection/proxy_handshake.h"
#include "game/connection/reconnection.h"
#include "game/connection/scheduler.h"
#include "game/connection/scheduler_state.h"
#include "game/lobby_link.h"
#include "game/seats/seat_change_display.h"
#include "game/start/install_hooks.h"
#include "microsocks.h"
#include "never_accepting.h"
#include "platform/message_box.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/waits.h"
#include "platform/window_link.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "socks5_proxy.h"
#include "state/connection_settings.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/link_settings.h"
#include "state/seats.h"
#include "table/dialogs/other_exit_form.h"
#include "table/dialogs/reconnect_form.h"
#include "table/main_form.h"
#include "table_server.h"
#include "wait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace {

class Reconnection : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        InstallProtocolHooks();
        ASSERT_TRUE(server_.Listen());
        g_ServerAddr = {QStringLiteral("127.0.0.1"), server_.Port()};
        ASSERT_EQ(BuildLoginBlock(QStringLiteral("alice"), QStringLiteral("cred")),
                  LoginBlockResult::Built);
        g_ReconnectTag = {0x12, 0x34};
        g_nThreadNo = 511;
    }
    // The reconnect block as the server must receive it.
    static InstructionBlock ExpectedReconnectBlock()
    {
        InstructionBlock b;
        b[3] = 28;
        for (int i = 0; i < 5; ++i)
            b[16 + i] = std::uint8_t("alice"[i]);
        for (int i = 0; i < 4; ++i)
            b[32 + i] = std::uint8_t("cred"[i]);
        b[260] = 0x12;
        b[261] = 0x34;
        b[268] = 255;
        b[269] = 1;
        return b;
    }
    int SysLinesWith(const QString &text) const
    {
        int n = 0;
        for (const TraceEvent &e : trace_.Events(QStringLiteral("sysmsg")))
            n += e.value(2) == text;
        return n;
    }
    ReconnectForm *Worker() { return Form().frmReconnect.IfLoaded(); }

    peers::TableServer server_;
};

TEST_F(Reconnection, ADirectAttemptKeepsTheWholeBlocksAndDropsThePartialOne)
{
    ASSERT_TRUE(ConnectTo(server_));
    ReceiveArrival(Bytes(TaggedBlock(5, 1)) + Bytes(TaggedBlock(5, 2)).left(100));
    Form().Sysmsg[1]->addItem(QStringLiteral("old"));

    ReconnectServer(g_LoginBlock);
    EXPECT_EQ(g_LoginBlock, ExpectedReconnectBlock());
    EXPECT_TRUE(g_bGameMode);
    EXPECT_TRUE(g_TimerOn[kSlotLogin]);
    EXPECT_EQ(RingBytesHeld(g_nRecvRead, g_nRecvWrite), kBlockSize);
    ASSERT_EQ(Form().Sysmsg[0]->count(), 1);
    EXPECT_EQ(Form().Sysmsg[0]->item(0)->text(), kReconnectingLine);
    EXPECT_EQ(Form().Sysmsg[1]->count(), 0);

    // The new stream starts on a block boundary.
    server_.SendOnAccept(Bytes(TaggedBlock(5, 3)));
    ASSERT_TRUE(server_.WaitForConnections(2, 3000));
    ASSERT_TRUE(peers::WaitUntil(
        [] { return RingBytesHeld(g_nRecvRead, g_nRecvWrite) == 2 * kBlockSize; }, 3000));
    Tick(2);
    EXPECT_EQ(g_ReconnectTag[0], 1);
    Tick();
    EXPECT_EQ(g_ReconnectTag[0], 3);
    Tick(); // the fourth tick: the login slot sends the reconnect block
    ASSERT_TRUE(server_.WaitForInstruction(InstrReconnect, 3000));
    const auto sent = ReceivedBlocks(server_, InstrReconnect);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ExpectedReconnectBlock());
    EXPECT_EQ(server_.ReceivedWith(InstrReconnect).front().connection, 2);
}

// A block queued between the attempt's connection and the login slot's turn does not reach the
// new connection ahead of the reconnect block: it is dropped as on a link that is down.
TEST_F(Reconnection, NothingQueuedGoesOutBeforeTheReconnectBlock)
{
    ASSERT_TRUE(ConnectTo(server_));
    ReconnectServer(g_LoginBlock);
    ASSERT_TRUE(server_.WaitForConnections(2, 3000));
    ASSERT_TRUE(
        peers::WaitUntil([&] { return Form().Winsock1->State() == platform::sckConnected; }, 3000));
    TimerKeepAlive_Timer();
    Tick();  // the send slot's turn
    Tick(3); // the login slot's
    ASSERT_TRUE(server_.WaitForInstruction(InstrReconnect, 3000));
    TimerKeepAlive_Timer();
    Tick();
    ASSERT_TRUE(server_.WaitForInstruction(InstrKeepAlive, 3000));
    ASSERT_EQ(server_.Received().size(), 2u);
    EXPECT_EQ(server_.Received()[0].Instruction(), InstrReconnect);
    EXPECT_EQ(server_.Received()[1].Instruction(), InstrKeepAlive);
}

TEST_F(Reconnection, AnAttemptThroughTheProxySendsTheReconnectBlockAtTheEndOfTheHandshake)
{
    peers::Socks5Proxy proxy;
    ASSERT_TRUE(proxy.Listen());
    g_nProxyType = kProxyTypeSocks5;
    g_ProxyAddr = {QStringLiteral("127.0.0.1"), proxy.Port()};
    g_TimerOn[kSlotLogin] = true;
    ReconnectServer(g_LoginBlock);
    EXPECT_FALSE(g_TimerOn[kSlotLogin]);
    ASSERT_TRUE(server_.WaitForInstruction(InstrReconnect, 5000));
    EXPECT_EQ(ReceivedBlocks(server_, InstrReconnect).front(), ExpectedReconnectBlock());
    EXPECT_TRUE(g_bGameMode);
}

TEST_F(Reconnection, TwentyOneAttemptsThenTheTableIsClearedAndTheNoticeShown)
{
    ASSERT_TRUE(server_.SetRefusing(true));
    Form().Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    Form().Winsock1->SetRemotePort(server_.Port());
    g_bCanReconnect = true;
    g_bInGame = true;
    Form().show();

    ReconnectForm *worker = Form().frmReconnect.Load();
    EXPECT_TRUE(worker->isHidden());
    EXPECT_TRUE(worker->TimerReconnect->isActive());
    EXPECT_FALSE(worker->TimerCount->isActive());
    EXPECT_EQ(worker->TimerCount->interval(), 3000);
    worker->TimerReconnect_Timer(); // the start delay ends on its first run
    EXPECT_FALSE(worker->TimerReconnect->isActive());
    EXPECT_TRUE(worker->TimerCount->isActive());

    for (int attempt = 1; attempt <= 21; ++attempt) {
        worker->TimerCount_Timer();
        ASSERT_EQ(g_nReconnectTries, attempt);
        EXPECT_EQ(g_LoginBlock[3], 28);
    }
    EXPECT_EQ(SysLinesWith(kReconnectingLine), 21);
    EXPECT_TRUE(trace_.Events(QStringLiteral("notice")).empty());

    worker->TimerCount_Timer(); // the 22nd tick gives up
    // Given up, the reconnection no longer runs: the table reset starts the count afresh.
    EXPECT_EQ(g_nReconnectTries, 0);
    EXPECT_FALSE(worker->TimerCount->isActive());
    EXPECT_EQ(Worker(), worker) << "the worker stays loaded";
    EXPECT_EQ(g_LoginBlock[3], 18) << "the lobby's next table is logged in to";
    EXPECT_EQ(g_LoginBlock[260], 0);
    EXPECT_TRUE(Form().isMinimized());
    EXPECT_FALSE(g_bInGame);
    ASSERT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 2, true)); // minimised when shown
    EXPECT_EQ(Lobby().Messages().back().wParam, platform::kScRestore);
    ASSERT_TRUE(Form().frmOtherExit.IsLoaded());
    OtherExitForm *notice = Form().frmOtherExit.IfLoaded();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->Label1->text(), kReconnectGiveUpNotice);
    EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(trace_.Events(QStringLiteral("notice")).size(), 1u);

    // A later loss of the link in the same run starts no attempt: loading the worker again
    // finds it loaded.
    g_bCanReconnect = true;
    g_TimerOn[kSlotLinkWatch] = true;
    Tick();
    EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]);
    EXPECT_EQ(Worker(), worker);
    EXPECT_FALSE(worker->TimerCount->isActive());
    EXPECT_FALSE(worker->TimerReconnect->isActive());
    EXPECT_EQ(g_nReconnectTries, 0);
}

TEST_F(Reconnection, ALinkThatComesBackIsTakenUpAndTheWorkerUnloadsAtItsNextTick)
{
    ASSERT_TRUE(server_.SetRefusing(true));
    server_.SetAcceptLogin(true);
    Form().Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    Form().Winsock1->SetRemotePort(server_.Port());
    ReconnectForm *worker = Form().frmReconnect.Load();
    worker->TimerReconnect_Timer();
    worker->TimerCount_Timer();
    worker->TimerCount_Timer();
    ASSERT_EQ(g_nReconnectTries, 2);

    ASSERT_TRUE(server_.SetRefusing(false));
    worker->TimerCount_Timer();
    ASSERT_TRUE(
        peers::WaitUntil([&] { return Form().Winsock1->State() == platform::sckConnected; }, 3000));
    Tick(4); // the login slot sends the reconnect block
    ASSERT_TRUE(server_.WaitForInstruction(InstrReconnect, 3000));
    ASSERT_TRUE(peers::WaitUntil(
        [] { return RingBytesHeld(g_nRecvRead, g_nRecvWrite) >= kBlockSize; }, 3000));
    Tick(2);
    EXPECT_TRUE(g_bLoggedIn);
    EXPECT_TRUE(g_bReconnected);

    worker->TimerCount_Timer();
    EXPECT_FALSE(Form().frmReconnect.IsLoaded());
    EXPECT_EQ(g_nReconnectTries, 3);
}

// A tick of the worker that comes while a handler waits runs after it, behind the lobby's leave
// that came first: the leave ends the reconnection, and the tick then starts no attempt.
TEST_F(Reconnection, ATickHeldBehindAWayOutStartsNoAttempt)
{
    ASSERT_TRUE(server_.SetRefusing(true));
    Form().Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    Form().Winsock1->SetRemotePort(server_.Port());
    g_bLoggedIn = true;
    ReconnectForm *worker = Form().frmReconnect.Load();
    worker->TimerReconnect->stop();
    worker->TimerCount->setInterval(50);
    worker->TimerCount->start();
    ASSERT_TRUE(peers::WaitUntil([] { return g_nReconnectTries >= 1; }, 3000));
    {
        const HandlerScope handler; // a handler that waits, as the deal's flights do
        TableWndProc(kLobbyLeaveRequest, 0, 0);
        const int tries = g_nReconnectTries;
        WaitMsWithMessages(300); // the worker's timer fires meanwhile; its tick is held
        ASSERT_EQ(g_nReconnectTries, tries) << "the tick ran inside the handler";
        ASSERT_TRUE(server_.SetRefusing(false));
    }
    const int tries = g_nReconnectTries;
    const int accepted = server_.ConnectionsAccepted();
    peers::RunEventsFor(1000);
    EXPECT_FALSE(Form().frmReconnect.IsLoaded());
    EXPECT_EQ(g_nReconnectTries, tries) << "an attempt was counted after the way out";
    EXPECT_EQ(server_.ConnectionsAccepted(), accepted) << "an attempt reached the server";
    EXPECT_TRUE(server_.ReceivedWith(InstrReconnect).empty());
}

// A table reconnected once, left, and the lobby's next table: its login is start-up's block,
// answered by the login reply, and a drop there is reconnected with that table's own tag.
TEST_F(Reconnection, AfterAWayOutTheNextTableLogsInWithTheLoginBlockAndIsReconnected)
{
    WireProtocolTimers();
    g_nProxyType = kProxyTypeDirect;
    const InstructionBlock login = g_LoginBlock;
    RewriteAsReconnectBlock(g_LoginBlock); // the table left had been reconnected
    g_bLoggedIn = true;
    TableWndProc(kLobbyLeaveRequest, 0, 0);

    QByteArray reply = peers::LoginReply();
    peers::PutByte(reply, 260, 0x56);
    server_.SendOnInstruction(InstrLogin, reply);
    server_.SendOnInstruction(InstrReconnect, peers::ReconnectReply(1));
    TableWndProc(kLobbyConnectRequest, 0, 0);
    ASSERT_TRUE(server_.WaitForInstruction(InstrLogin, 5000));
    EXPECT_EQ(ReceivedBlocks(server_, InstrLogin).front(), login);
    EXPECT_TRUE(server_.ReceivedWith(InstrReconnect).empty());
    ASSERT_TRUE(peers::WaitUntil([] { return g_bCanReconnect; }, 5000));
    EXPECT_TRUE(Form().TimerKeepAlive->isActive());

    server_.DropLink();
    ASSERT_TRUE(peers::WaitUntil([&] { return Form().frmReconnect.IsLoaded(); }, 3000));
    Worker()->TimerCount->setInterval(100);
    ASSERT_TRUE(server_.WaitForInstruction(InstrReconnect, 5000));
    InstructionBlock expected = login;
    expected[3] = 28;
    expected[260] = 0x56;
    EXPECT_EQ(ReceivedBlocks(server_, InstrReconnect).front(), expected)
        << "the new table's tag, and no thread number of the table left";
}

// The whole road on the program's own timers: a dropped link, the link watch, the worker's
// attempt, the reconnect block and the server's reply. The worker's 3-second period is cut
// short once it is loaded.
TEST_F(Reconnection, ADroppedLinkComesBackByItselfOnTheRealTimers)
{
    server_.SetAcceptLogin(true);
    WireProtocolTimers();
    g_nProxyType = kProxyTypeDirect;
    Form().Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    Form().Winsock1->SetRemotePort(server_.Port());
    Form().Winsock1->Connect();
    g_TimerOn[kSlotLogin] = true;
    g_TimerTicks[kSlotLogin] = 0;
    g_LoginBlock = {};
    ASSERT_EQ(BuildLoginBlock(QStringLiteral("alice"), QStringLiteral("cred")),
              LoginBlockResult::Built);
    Form().TimerBong->start();
    ASSERT_TRUE(peers::WaitUntil([] { return g_bLoggedIn && g_bCanReconnect; }, 5000));
    ASSERT_TRUE(Form().TimerKeepAlive->isActive());

    server_.DropLink();
    ASSERT_TRUE(peers::WaitUntil([&] { return Form().frmReconnect.IsLoaded(); }, 3000));
    EXPECT_FALSE(g_bLoggedIn);
    Worker()->TimerCount->setInterval(100);
    ASSERT_TRUE(peers::WaitUntil([] { return g_bReconnected && g_bLoggedIn; }, 5000));
    EXPECT_TRUE(server_.WaitForInstruction(InstrReconnect, 1000));
    EXPECT_EQ(server_.ConnectionsAccepted(), 2);
    EXPECT_TRUE(peers::WaitUntil([&] { return !Form().frmReconnect.IsLoaded(); }, 3000));
    EXPECT_TRUE(g_TimerOn[kSlotLinkWatch]) << "the new link is watched";
}

// --- Ways off the table during a reconnection ---

struct WayOut
{
    const char *name;
    std::function<void()> leave;
};

void PrintTo(const WayOut &w, std::ostream *os)
{
    *os << w.name;
}

class WayOutDuringReconnection : public Reconnection, public testing::WithParamInterface<WayOut>
{};

// The link dropped, the server refuses, two attempts were made and a claim turn and the
// seat-change display were on; the player leaves. Afterwards the server answers again.
TEST_P(WayOutDuringReconnection, EndsItAndEveryCountdown)
{
    ASSERT_TRUE(server_.SetRefusing(true));
    Form().Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    Form().Winsock1->SetRemotePort(server_.Port());
    Form().show();
    g_bCanReconnect = true;
    ReconnectForm *worker = Form().frmReconnect.Load();
    worker->TimerReconnect_Timer();
    worker->TimerCount_Timer();
    worker->TimerCount_Timer();
    ASSERT_EQ(g_nReconnectTries, 2);
    g_bBidding = true;
    g_bMustAct = true;
    g_nCountdown = 0;
    Form().Number->show();
    StartSeatChangeDisplay();

    const InstructionBlock login = [] {
        InstructionBlock b = ExpectedReconnectBlock();
        b[3] = 18;
        for (int i = 260; i < 272; ++i)
            b[i] = 0;
        return b;
    }();
    ASSERT_EQ(g_LoginBlock, ExpectedReconnectBlock()) << "the attempts rewrote it";

    GetParam().leave();

    EXPECT_FALSE(g_bCanReconnect);
    EXPECT_EQ(g_LoginBlock, login) << "the next table would be logged in to as this one";
    EXPECT_EQ(g_ReconnectTag[0], 0);
    EXPECT_EQ(g_ReconnectTag[1], 0);
    EXPECT_EQ(g_nThreadNo, 0);
    worker = Worker();
    if (worker) {
        EXPECT_FALSE(worker->TimerCount->isActive()) << "an attempt would follow";
        EXPECT_FALSE(worker->TimerReconnect->isActive());
    }
    EXPECT_FALSE(g_bBidding) << "the claim countdown would resume at the next connection";
    EXPECT_TRUE(Form().Number->isHidden());
    EXPECT_FALSE(Form().TimerShuffle->isActive());
    EXPECT_TRUE(Form().ImgShuffle->isHidden());
    EXPECT_TRUE(Form().LblShuffle->isHidden());
    EXPECT_FALSE(g_bShuffleShown);

    // Nothing connects to the server again and no give-up notice comes, however fast the
    // worker's timer would run; the scheduler's ticks send no claim answer.
    ASSERT_TRUE(server_.SetRefusing(false));
    if (worker && worker->TimerCount->isActive())
        worker->TimerCount->setInterval(20);
    g_bLoggedIn = true;
    peers::RunEventsFor(400);
    Tick(25);
    EXPECT_EQ(server_.ConnectionsAccepted(), 0);
    EXPECT_TRUE(QueuedBlocks().empty());
    EXPECT_TRUE(trace_.Events(QStringLiteral("notice")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, WayOutDuringReconnection,
    testing::Values(WayOut{"ExitDialog", [] { frmExit_pbCloseMe_Click(); }},
                    WayOut{"NoticeOk", [] { frmOtherExit_imgOK_Click(); }},
                    WayOut{"LobbyCloseRequest", [] { TableWndProc(kLobbyCloseRequest, 0, 0); }},
                    WayOut{"LobbyLeaveRequest", [] { TableWndProc(kLobbyLeaveRequest, 0, 0); }},
                    WayOut{"SilenceWatchdog",
                           [] {
                               g_bInGame = true;
                               g_nSilenceTicks = kSilencePassesMax;
                               g_TimerOn[kSlotReceive] = true;
                               g_TimerTicks[kSlotReceive] = 1;
                               TimerBong_Timer();
                           }}),
    [](const testing::TestParamInfo<WayOut> &info) { return std::string(info.param.name); });

// --- Through a proxy ---

class ProxyReconnection : public Reconnection
{
protected:
    void SetUp() override
    {
        Reconnection::SetUp();
        ASSERT_TRUE(proxy_.Listen());
        g_nProxyType = kProxyTypeSocks5;
        g_ProxyAddr = {QStringLiteral("127.0.0.1"), proxy_.Port()};
        g_ProxyLogin.User.clear();
        g_ProxyLogin.Password.clear();
        platform::SetMessageBoxHookForTesting(
            [this](const QString &text, const QString &) { boxes_ << text; });
        g_bCanReconnect = true;
        Form().show();
        savedConnectBound_ = g_nProxyConnectTimeoutMs;
    }
    void TearDown() override
    {
        g_nProxyConnectTimeoutMs = savedConnectBound_;
        platform::SetMessageBoxHookForTesting(nullptr);
        Reconnection::TearDown();
    }
    // The n-th session (1-based) has sent its connect request.
    bool ConnectRequested(int n)
    {
        return peers::WaitUntil(
            [&] {
                return int(proxy_.Sessions().size()) >= n &&
                       !proxy_.Sessions()[std::size_t(n - 1)]->connectRequest.isEmpty();
            },
            5000);
    }
    bool SessionClosed(int n)
    {
        return peers::WaitUntil(
            [&] {
                return int(proxy_.Sessions().size()) >= n &&
                       proxy_.Sessions()[std::size_t(n - 1)]->clientClosed;
            },
            5000);
    }

    peers::Socks5Proxy proxy_;
    QStringList boxes_;
    int savedConnectBound_ = 0;
};

// A dropped server seen through a proxy: the proxy's own connect to it takes longer than a tick
// and then fails. The tick that finds only the proxy's end connected is no success; each failed
// handshake is a failed attempt, shown in the status line, and the 22nd tick gives up.
TEST_F(ProxyReconnection, ALateFailingProxyCountsItsAttemptsToTheGiveUp)
{
    peers::ProxyScript late;
    ASSERT_TRUE(peers::ApplyProxyFault(QStringLiteral("unreachable-late"), &late));
    late.lateMs = 1000;
    proxy_.SetScript(late);
    ReconnectForm *worker = Form().frmReconnect.Load();
    worker->TimerReconnect_Timer();
    worker->TimerCount_Timer(); // attempt 1
    ASSERT_TRUE(ConnectRequested(1));
    EXPECT_EQ(Form().Winsock1->State(), platform::sckConnected);

    worker->TimerCount_Timer(); // the handshake still waits for the connect reply
    ASSERT_EQ(Worker(), worker) << "the proxy's end of a handshake is not the link";
    EXPECT_EQ(g_nReconnectTries, 2);
    EXPECT_EQ(proxy_.Sessions().size(), 1u) << "the running handshake is the attempt";
    ASSERT_TRUE(SessionClosed(1));
    EXPECT_TRUE(peers::WaitUntil([&] { return SysLinesWith(kProxyConnectFailed) == 1; }, 3000));
    Tick(2); // the link watch finds the worker loaded
    EXPECT_EQ(Worker(), worker);

    peers::ProxyScript refusing;
    ASSERT_TRUE(peers::ApplyProxyFault(QStringLiteral("connect-refused"), &refusing));
    proxy_.SetScript(refusing);
    for (int tick = 3; tick <= kReconnectMaxTries; ++tick) {
        worker->TimerCount_Timer();
        ASSERT_EQ(g_nReconnectTries, tick);
        ASSERT_TRUE(SessionClosed(tick - 1));
        Tick(2);
        ASSERT_EQ(Worker(), worker);
    }
    EXPECT_EQ(SysLinesWith(kProxyConnectFailed), kReconnectMaxTries - 1);
    EXPECT_TRUE(boxes_.isEmpty()) << "no box per attempt: " << boxes_.join(u' ').toStdString();
    EXPECT_TRUE(trace_.Events(QStringLiteral("notice")).empty());

    worker->TimerCount_Timer(); // the 22nd tick
    ASSERT_EQ(trace_.Events(QStringLiteral("notice")).size(), 1u);
    EXPECT_EQ(Form().frmOtherExit->Label1->text(), kReconnectGiveUpNotice);
    EXPECT_FALSE(worker->TimerCount->isActive());
    EXPECT_EQ(proxy_.Sessions().size(), std::size_t(kReconnectMaxTries - 1));
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_TRUE(server_.Received().empty());
    EXPECT_TRUE(Form().isMinimized());
    ASSERT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 2, true)); // minimised when shown
    EXPECT_EQ(Lobby().Messages().back().wParam, platform::kScRestore) << "the lobby is restored";

    // Nothing follows the give-up: no attempt through the proxy, no second notice.
    Tick(25);
    peers::RunEventsFor(300);
    EXPECT_EQ(proxy_.Sessions().size(), std::size_t(kReconnectMaxTries - 1));
    EXPECT_EQ(trace_.Events(QStringLiteral("notice")).size(), 1u);
}

// The same through a real SOCKS5 server: its connect to the refusing server fails at once, each
// attempt is one failed handshake in the status line, and the 22nd tick gives up without a box.
TEST_F(ProxyReconnection, ThroughMicrosocksEachFailedHandshakeIsAnAttempt)
{
    if (peers::MicroSocks::Program().isEmpty())
        GTEST_SKIP() << "microsocks is not installed";
    peers::MicroSocks socks;
    ASSERT_TRUE(socks.Start(QStringLiteral("puser"), QStringLiteral("Pw-7c1")));
    g_ProxyAddr.Port = socks.Port();
    g_ProxyLogin.User = QStringLiteral("puser");
    g_ProxyLogin.Password = QStringLiteral("Pw-7c1");
    ASSERT_TRUE(server_.SetRefusing(true));
    ReconnectForm *worker = Form().frmReconnect.Load();
    worker->TimerReconnect_Timer();
    for (int tick = 1; tick <= kReconnectMaxTries; ++tick) {
        worker->TimerCount_Timer();
        ASSERT_EQ(g_nReconnectTries, tick);
        ASSERT_TRUE(
            peers::WaitUntil([&] { return SysLinesWith(kProxyConnectFailed) == tick; }, 5000))
            << "attempt " << tick;
        Tick(2);
        ASSERT_EQ(Worker(), worker);
    }
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(u' ').toStdString();
    worker->TimerCount_Timer();
    EXPECT_EQ(trace_.Events(QStringLiteral("notice")).size(), 1u);
    EXPECT_FALSE(worker->TimerCount->isActive());
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_FALSE(trace_.Contains(QStringLiteral("Pw-7c1")));
}

// A way out while an attempt's handshake waits for the proxy: the handshake ends silently,
// nothing goes into it, and no further attempt follows.
TEST_F(ProxyReconnection, AWayOutDuringAnAttemptsHandshakeEndsBoth)
{
    peers::ProxyScript silent;
    ASSERT_TRUE(peers::ApplyProxyFault(QStringLiteral("silent-connect"), &silent));
    proxy_.SetScript(silent);
    g_Seats[0].SeatBit = 4;
    ReconnectForm *worker = Form().frmReconnect.Load();
    worker->TimerReconnect_Timer();
    worker->TimerCount_Timer();
    ASSERT_TRUE(ConnectRequested(1));
    const QByteArray handshake = proxy_.Sessions()[0]->beforeTunnel;

    TableWndProc(kLobbyLeaveRequest, 0, 0);
    EXPECT_FALSE(Form().frmReconnect.IsLoaded() && Worker()->TimerCount->isActive());
    EXPECT_TRUE(g_bGameMode);
    EXPECT_EQ(g_nProxyStep, 0);
    EXPECT_FALSE(g_bLoginPending);
    ASSERT_TRUE(SessionClosed(1));
    peers::RunEventsFor(300); // a look at the handshake still queued runs meanwhile
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_EQ(SysLinesWith(kProxyConnectFailed), 0);
    EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]);
    EXPECT_EQ(proxy_.Sessions()[0]->beforeTunnel, handshake) << "no leave block into the proxy";
    EXPECT_EQ(proxy_.Sessions().size(), 1u);
}

// A way out while an attempt still waits for the proxy to take its connection: the attempt has
// returned at once from the worker's tick; the way out ends its handshake silently and unloads
// the worker, and no attempt, box, failure line or notice follows, not even at the bound.
TEST_F(ProxyReconnection, AWayOutWhileAnAttemptWaitsForTheProxysConnectionEndsIt)
{
    NeverAccepting never;
    ASSERT_NE(never.Port(), 0);
    g_ProxyAddr.Port = never.Port();
    g_nProxyConnectTimeoutMs = 1000;
    ReconnectForm *worker = Form().frmReconnect.Load();
    worker->TimerReconnect_Timer();
    QElapsedTimer clock;
    clock.start();
    worker->TimerCount_Timer(); // attempt 1
    EXPECT_LT(clock.elapsed(), 300) << "the attempt waited inside the worker's tick";
    peers::RunEventsFor(200);
    if (!ProxyHandshakeRunning())
        GTEST_SKIP() << "this system took the connection anyway";
    TableWndProc(kLobbyLeaveRequest, 0, 0);
    EXPECT_FALSE(Form().frmReconnect.IsLoaded());
    EXPECT_FALSE(g_bCanReconnect);
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
    EXPECT_TRUE(g_bGameMode);

    Tick(25);
    peers::RunEventsFor(g_nProxyConnectTimeoutMs + 200);
    EXPECT_FALSE(Form().frmReconnect.IsLoaded());
    EXPECT_EQ(SysLinesWith(kReconnectingLine), 1) << "one attempt only";
    EXPECT_EQ(SysLinesWith(kProxyGreetingFailed), 0);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(u' ').toStdString();
    EXPECT_TRUE(trace_.Events(QStringLiteral("notice")).empty());
}

// On the worker's own timer (its period cut to 150 ms), through a proxy whose port takes no
// connection: every tick counts while an attempt's connection hangs, so the 22nd tick gives up
// long before the first attempt's bound; the give-up ends that attempt silently.
TEST_F(ProxyReconnection, EveryTickCountsWhileAnAttemptsConnectionHangs)
{
    NeverAccepting never;
    ASSERT_NE(never.Port(), 0);
    g_ProxyAddr.Port = never.Port();
    g_nProxyConnectTimeoutMs = 6000;
    ReconnectForm *worker = Form().frmReconnect.Load();
    worker->TimerCount->setInterval(150);
    QElapsedTimer clock;
    clock.start();
    const bool gaveUp =
        peers::WaitUntil([&] { return !trace_.Events(QStringLiteral("notice")).empty(); }, 5500);
    if (!gaveUp && g_bLoginPending)
        GTEST_SKIP() << "this system took the connection anyway";
    ASSERT_TRUE(gaveUp) << "no give-up within 5.5 s: an attempt held the worker's ticks";
    EXPECT_GE(clock.elapsed(), 22 * 150 - 100);
    EXPECT_EQ(SysLinesWith(kReconnectingLine), 1) << "the hanging attempt spans every tick";
    EXPECT_FALSE(ProxyHandshakeRunning());
    peers::RunEventsFor(6000 + 300 - int(clock.elapsed())); // past the attempt's bound
    EXPECT_EQ(SysLinesWith(kProxyGreetingFailed), 0);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(u' ').toStdString();
    EXPECT_EQ(trace_.Events(QStringLiteral("notice")).size(), 1u);
}

} // namespace
