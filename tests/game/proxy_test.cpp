// The SOCKS5 handshake on the table socket, against the scripted proxy in each of its fault
// modes and against a real microsocks.
#include "connection_test_support.h"

#include "blocks.h"
#include "game/connection/proxy_handshake.h"
#include "game/connection/scheduler.h"
#include "game/lobby_link.h"
#include "game/start/install_hooks.h"
#include "microsocks.h"
#include "never_accepting.h"
#include "platform/message_box.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/send.h"
#include "protocol/timer_slots.h"
#include "socks5_proxy.h"
#include "state/connection_settings.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/link_settings.h"
#include "table/main_form.h"
#include "table/table_state.h"
#include "table_server.h"
#include "wait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLatin1Char>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace {

// Runs the table's SOCKS5 handshake through ConnectViaProxy against a scripted proxy, a refusing
// or never-accepting port and a real microsocks, and checks what each outcome leaves behind. The
// Proxy fixture points the globals at a local table server and the scripted proxy, builds the
// login block and collects message boxes. Each test edits script_ before Handshake passes it to
// the proxy. ExpectTunnel judges success by game mode, the login reaching the server and the
// timers it arms. ExpectFailure judges failure by one box, a closed socket and the step reached.
// Two parameterised suites cover proxy faults and settings refused before any contact.
const QString kUser = QStringLiteral("table-user");
const QString kPassword = QStringLiteral("Pw-9f3k2xq"); // must never reach the trace

class Proxy : public TableTest
{
protected:
    // Both listeners must be up before their ports are copied into g_ServerAddr and g_ProxyAddr.
    // The login block is built here so ExpectTunnel can compare what the server receives against
    // g_LoginBlock.
    void SetUp() override
    {
        TableTest::SetUp();
        InstallProtocolHooks();
        ASSERT_TRUE(server_.Listen());
        ASSERT_TRUE(proxy_.Listen());
        // Every test in this fixture takes the SOCKS5 proxy type.
        g_nProxyType = kProxyTypeSocks5;
        g_ServerAddr = {QStringLiteral("127.0.0.1"), server_.Port()};
        g_ProxyAddr = {QStringLiteral("127.0.0.1"), proxy_.Port()};
        g_ProxyLogin.User = kUser;
        g_ProxyLogin.Password = kPassword;
        // The script holds Latin-1 copies of the table's credentials, so by default the proxy
        // accepts the login. Tests that clear or change them produce the no-authentication and
        // wrong-password cases.
        script_.user = kUser.toLatin1();
        script_.password = kPassword.toLatin1();
        ASSERT_EQ(BuildLoginBlock(QStringLiteral("alice"), QStringLiteral("cred")),
                  LoginBlockResult::Built);
        // Boxes are captured instead of shown. Their texts are the failure signal that Handshake,
        // ExpectFailure and the other tests wait on.
        platform::SetMessageBoxHookForTesting(
            [this](const QString &text, const QString &) { boxes_ << text; });
        // Both proxy bounds are saved because several tests shorten them. TearDown restores them
        // before the base teardown runs.
        saved_ = {g_nProxyConnectTimeoutMs, g_nProxyReplyTimeoutMs};
    }
    void TearDown() override
    {
        g_nProxyConnectTimeoutMs = saved_.first;
        g_nProxyReplyTimeoutMs = saved_.second;
        TableTest::TearDown();
    }

    // The form's socket, on which the whole handshake runs.
    platform::Socket &Sock() { return *Form().Winsock1; }

    // Starts the handshake; returns once the tunnel stands or the handshake has failed.
    void Handshake(int waitMs = 5000)
    {
        // The script is handed to the proxy only here, so any edit to script_ has to come before
        // this call.
        proxy_.SetScript(script_);
        ConnectViaProxy(Sock());
        // Waits for either outcome without asserting. On a timeout the Expect helpers that follow
        // report the failure.
        peers::WaitUntil([&] { return g_bGameMode || !boxes_.isEmpty(); }, waitMs);
    }
    void ExpectTunnel()
    {
        // The captured box texts go into the failure message, so a failed handshake shows its
        // reason.
        ASSERT_TRUE(g_bGameMode) << boxes_.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(boxes_.isEmpty());
        EXPECT_EQ(Sock().State(), platform::sckConnected);
        // The login must reach the table server, and the first login block it holds must equal the
        // one built in SetUp.
        ASSERT_TRUE(server_.WaitForInstruction(InstrLogin, 3000));
        EXPECT_EQ(ReceivedBlocks(server_, InstrLogin).front(), g_LoginBlock);
        // These three checks describe the state of a login that has been sent: TimerBong running,
        // the login pending and the link watch armed.
        EXPECT_TRUE(Form().TimerBong->isActive());
        EXPECT_TRUE(g_bLoginPending);
        EXPECT_TRUE(g_TimerOn[kSlotLinkWatch]);
        // Exactly one system message, the tunnel-up text.
        ASSERT_EQ(Form().Sysmsg[0]->count(), 1);
        EXPECT_EQ(Form().Sysmsg[0]->item(0)->text(), kProxyTunnelUp);
        EXPECT_TRUE(Lobby().WaitFor(kLobbyLoginSent));
    }
    void ExpectFailure(const QString &text, int step)
    {
        // Exactly one box, with the expected text; a second box would make the lists unequal.
        EXPECT_EQ(boxes_, QStringList{text});
        EXPECT_EQ(Sock().State(), platform::sckClosed);
        EXPECT_FALSE(g_bGameMode);
        // g_nProxyStep keeps the step at which the handshake stopped. The fault table uses 2, 4
        // and 6 for the greeting, authentication and connect stages.
        EXPECT_EQ(g_nProxyStep, step);
        EXPECT_TRUE(g_TimerOn[kSlotLinkWatch]) << "the link watch sees the closed socket";
        // Gives the event loop time so a login written late would still be seen; none may reach
        // the server.
        peers::RunEventsFor(100);
        EXPECT_TRUE(server_.ReceivedWith(InstrLogin).empty());
        // A second look later finds no second box: the closed handshake judges nothing more.
        peers::RunEventsFor(g_nProxyReplyTimeoutMs + 100);
        EXPECT_EQ(boxes_.size(), 1);
    }
    // i counts the proxy's sessions in the order they were opened; the default is the first.
    const peers::ProxySession &Session(int i = 0) { return *proxy_.Sessions().at(std::size_t(i)); }

    peers::TableServer server_;
    peers::Socks5Proxy proxy_;
    peers::ProxyScript script_;
    QStringList boxes_;
    // first holds the connect bound and second the reply bound.
    std::pair<int, int> saved_;
};

TEST_F(Proxy, UserAndPasswordThenTheConnectRequestThenTheLoginThroughTheTunnel)
{
    Handshake();
    ExpectTunnel();
    EXPECT_EQ(Session().greeting, QByteArray::fromHex("05020002"));
    // Each length byte is 0x0a, which is 10: the length of "table-user" and also of the password.
    EXPECT_EQ(Session().authRequest, "\x01\x0a" + kUser.toLatin1() + "\x0a" + kPassword.toLatin1());
    QByteArray connect = QByteArray::fromHex("050100017f000001");
    // The port is appended high byte first. For example, port 40000 (0x9C40) adds 0x9C and then
    // 0x40.
    connect.append(char(server_.Port() >> 8)).append(char(server_.Port() & 0xFF));
    EXPECT_EQ(Session().connectRequest, connect);
    // A handshake that reaches the tunnel also ends at step 6.
    EXPECT_EQ(g_nProxyStep, 6);
    EXPECT_FALSE(trace_.Contains(kPassword));
}

TEST_F(Proxy, AProxyThatNeedsNoAuthenticationSkipsIt)
{
    // With empty credentials the proxy needs no authentication, so no auth request is ever sent.
    script_.user.clear();
    script_.password.clear();
    Handshake();
    ExpectTunnel();
    EXPECT_TRUE(Session().authRequest.isEmpty());
}

TEST_F(Proxy, RepliesInOneBytePiecesAreReadWhole)
{
    // Every reply byte arrives on its own, 15 ms apart. The handshake must gather a whole reply
    // before it judges it.
    script_.splitBytes = 1;
    script_.splitDelayMs = 15;
    Handshake();
    ExpectTunnel();
}

TEST_F(Proxy, ConnectRepliesWithANameOrAnIpv6AddressAreReadWhole)
{
    // The length of these connect replies depends on the address type, so the whole reply can only
    // be known after its first bytes are read.
    for (const QByteArray &reply :
         {peers::Socks5ReplyDomain(0, "relay.proxy.invalid", 1080), peers::Socks5ReplyIpv6(0)}) {
        SCOPED_TRACE(reply.toHex().constData());
        script_.connectReply = reply;
        script_.splitBytes = 3;
        script_.splitDelayMs = 10;
        // Cleared on each pass so WaitForInstruction sees only this pass's login.
        server_.ClearReceived();
        Handshake();
        ExpectTunnel();
        // The handshake must consume all of the reply's address bytes, leaving none in the receive
        // ring for the table protocol.
        EXPECT_EQ(RingBytesHeld(g_nRecvRead, g_nRecvWrite), 0) << "no reply byte in the ring";
        // Closing the socket lets the next pass open a new connection.
        Sock().Close();
    }
}

TEST_F(Proxy, TheServersFirstBytesJoinedToTheReplyGoToTheReceiveRing)
{
    const InstructionBlock first = TaggedBlock(5, 0x42, 0x43);
    // The server sends this block as soon as it accepts. joinReplyWithServer makes the proxy
    // deliver it together with the connect reply, so the handshake must split a single read.
    server_.SendOnAccept(Bytes(first));
    script_.joinReplyWithServer = true;
    Handshake();
    ExpectTunnel();
    ASSERT_TRUE(peers::WaitUntil(
        [] { return RingBytesHeld(g_nRecvRead, g_nRecvWrite) >= kBlockSize; }, 3000));
    // Exactly one block is held, so none of the reply's bytes were counted with it.
    EXPECT_EQ(RingBytesHeld(g_nRecvRead, g_nRecvWrite), kBlockSize);
    InstructionBlock ring;
    std::copy_n(g_RecvRing.begin(), kBlockSize, ring.Bytes.begin());
    EXPECT_EQ(ring, first);
    // The receive timer slot is armed to take the block.
    EXPECT_TRUE(g_TimerOn[kSlotReceive]);
}

// --- Faults ---

struct Fault
{
    // name becomes the test's suffix and its printed form. apply edits the script, text is the
    // expected box and step is the expected g_nProxyStep.
    const char *name;
    std::function<void(peers::ProxyScript &)> apply;
    QString text;
    int step;
};

// Lets gtest print a parameter by its name; the std::function member could not be printed.
void PrintTo(const Fault &f, std::ostream *os)
{
    *os << f.name;
}

class ProxyFault : public Proxy, public testing::WithParamInterface<Fault>
{};

TEST_P(ProxyFault, ShowsTheStepsTextAndClosesTheSocket)
{
    // With the reply bound cut to 400 ms, the silent stages fail quickly; the clock check below
    // tells this bound apart from the default.
    g_nProxyReplyTimeoutMs = 400;
    GetParam().apply(script_);
    QElapsedTimer clock;
    clock.start();
    Handshake(9000);
    EXPECT_LT(clock.elapsed(), 8000) << "the 400 ms reply bound gave up, not the 10 s default";
    ExpectFailure(GetParam().text, GetParam().step);
}

using peers::ProxyStage;
// Each entry pairs a script change with the box and step it must cause. The silent entries
// exercise the reply bound, the closed ones the proxy's end of stream, and the rest negative,
// foreign or short replies.
INSTANTIATE_TEST_SUITE_P(
    Faults, ProxyFault,
    testing::Values(
        Fault{"noAcceptableMethod",
              [](peers::ProxyScript &s) { s.greetingReply = QByteArray::fromHex("05ff"); },
              kProxyGreetingFailed, 2},
        Fault{"greetingOfAnotherVersion",
              [](peers::ProxyScript &s) { s.greetingReply = QByteArray::fromHex("0400"); },
              kProxyGreetingFailed, 2},
        Fault{"wrongPassword", [](peers::ProxyScript &s) { s.password = "something else"; },
              kProxyAuthFailed, 4},
        Fault{"authStatusFailure",
              [](peers::ProxyScript &s) { s.authReply = QByteArray::fromHex("0101"); },
              kProxyAuthFailed, 4},
        Fault{"connectRefused",
              [](peers::ProxyScript &s) {
                  s.connectReply = peers::Socks5ReplyIpv4(5, QHostAddress::AnyIPv4);
              },
              kProxyConnectFailed, 6},
        Fault{"connectReplyOfUnknownType",
              [](peers::ProxyScript &s) { s.connectReply = QByteArray::fromHex("05000009"); },
              kProxyConnectFailed, 6},
        Fault{"connectReplyOfAnotherVersion",
              [](peers::ProxyScript &s) {
                  s.connectReply = QByteArray::fromHex("04000001000000000000");
              },
              kProxyConnectFailed, 6},
        Fault{"silentGreeting", [](peers::ProxyScript &s) { s.silentAt = ProxyStage::Greeting; },
              kProxyGreetingFailed, 2},
        Fault{"silentAuth", [](peers::ProxyScript &s) { s.silentAt = ProxyStage::Auth; },
              kProxyAuthFailed, 4},
        Fault{"silentConnect", [](peers::ProxyScript &s) { s.silentAt = ProxyStage::Connect; },
              kProxyConnectFailed, 6},
        Fault{"closedAtGreeting", [](peers::ProxyScript &s) { s.closeAt = ProxyStage::Greeting; },
              kProxyGreetingFailed, 2},
        Fault{"closedAtAuth", [](peers::ProxyScript &s) { s.closeAt = ProxyStage::Auth; },
              kProxyAuthFailed, 4},
        Fault{"closedAtConnect", [](peers::ProxyScript &s) { s.closeAt = ProxyStage::Connect; },
              kProxyConnectFailed, 6},
        Fault{"halfAConnectReply",
              [](peers::ProxyScript &s) { s.connectReply = QByteArray::fromHex("05000001"); },
              kProxyConnectFailed, 6}),
    [](const testing::TestParamInfo<Fault> &info) { return std::string(info.param.name); });

TEST_F(Proxy, ADeadProxyFailsAtOnce)
{
    // The proxy address points at the table server, which is set to refuse, so the connection to
    // the proxy is refused outright.
    g_ProxyAddr.Port = server_.Port();
    ASSERT_TRUE(server_.SetRefusing(true));
    QElapsedTimer clock;
    clock.start();
    ConnectViaProxy(Sock());
    ASSERT_TRUE(peers::WaitUntil([&] { return !boxes_.isEmpty(); }, 9000));
    EXPECT_LT(clock.elapsed(), 8000) << "a refusal does not wait for the 10 s connect bound";
    EXPECT_EQ(boxes_, QStringList{kProxyGreetingFailed});
    EXPECT_EQ(Sock().State(), platform::sckClosed);
    // After a failure no login is left pending.
    EXPECT_FALSE(g_bLoginPending);
}

// The connection to the proxy is only started: the caller (a tick, the reconnection's timer) is
// not held while it hangs, and its bound fails it later from the event loop.
TEST_F(Proxy, AProxyThatNeverAcceptsIsGivenUpAfterTheBoundWithoutHoldingTheCaller)
{
    NeverAccepting never;
    // Port 0 would mean the never-accepting socket could not be set up.
    ASSERT_NE(never.Port(), 0);
    g_ProxyAddr.Port = never.Port();
    g_nProxyConnectTimeoutMs = 700;
    QElapsedTimer clock;
    clock.start();
    ConnectViaProxy(Sock());
    // ConnectViaProxy only starts the connection, so it has to return well inside the 700 ms
    // bound.
    EXPECT_LT(clock.elapsed(), 300) << "the caller waited for the proxy's connection";
    EXPECT_TRUE(ProxyHandshakeRunning());
    // The link watch is armed only once the connection stands or fails, so it is still off at this
    // point.
    EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]) << "armed once the connection stands or fails";
    peers::WaitUntil([&] { return !boxes_.isEmpty() || g_bLoginPending; }, 8000);
    const qint64 took = clock.elapsed();
    // Some systems complete the connection anyway; in that case the bound cannot be observed and
    // the test is skipped.
    if (boxes_.isEmpty() && g_bLoginPending)
        GTEST_SKIP() << "this system accepted the connection anyway";
    EXPECT_FALSE(ProxyHandshakeRunning());
    EXPECT_TRUE(g_TimerOn[kSlotLinkWatch]);
    // The failure must come no earlier than about the 700 ms bound, and long before the default
    // bound.
    EXPECT_GE(took, 650);
    EXPECT_LT(took, 6000) << "the 700 ms bound gave up, not the 10 s default";
    EXPECT_EQ(boxes_, QStringList{kProxyGreetingFailed});
    EXPECT_EQ(Sock().State(), platform::sckClosed);
}

// --- Ways off the table during a handshake ---

// The lobby's leave request while the handshake of its connect request waits for the proxy's
// connection: the connect request has returned at once; the leave ends the handshake silently
// (nothing of it fails later, at its bound) and leaves the start button latched and the link
// unwatched.
TEST_F(Proxy, ALeaveDuringTheWaitForTheProxysConnectionEndsItSilently)
{
    NeverAccepting never;
    ASSERT_NE(never.Port(), 0);
    g_ProxyAddr.Port = never.Port();
    g_nProxyConnectTimeoutMs = 1000;
    QElapsedTimer clock;
    clock.start();
    // The connect request goes through the window procedure, as it does from the lobby.
    TableWndProc(kLobbyConnectRequest, 0, 0);
    EXPECT_LT(clock.elapsed(), 300) << "the connect request waited for the proxy";
    EXPECT_FALSE(g_ButtonDown[2]);
    // Gives the connection attempt 200 ms. A pending login by then means the system accepted the
    // connection.
    peers::RunEventsFor(200);
    if (g_bLoginPending)
        GTEST_SKIP() << "this system accepted the connection anyway";
    ASSERT_TRUE(ProxyHandshakeRunning());
    TableWndProc(kLobbyLeaveRequest, 0, 0);
    // The leave ends the running handshake at once, before the event loop runs again.
    EXPECT_FALSE(ProxyHandshakeRunning());
    peers::RunEventsFor(g_nProxyConnectTimeoutMs + 200); // past the bound of the handshake
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(g_ButtonDown[2]) << "the start button stays latched until the next connection";
    EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]);
    EXPECT_TRUE(g_bGameMode);
    EXPECT_EQ(Sock().State(), platform::sckClosed);
}

// The lobby's requests while the proxy has not yet answered a step: the handshake ends
// silently, and the leave block is not written into it.
TEST_F(Proxy, AWayOutDuringTheHandshakeLeavesNothingBehind)
{
    // Each pass opens a new session, so the session index is the count taken before the request.
    for (const ProxyStage stage : {ProxyStage::Greeting, ProxyStage::Auth, ProxyStage::Connect}) {
        SCOPED_TRACE(int(stage));
        script_.silentAt = stage;
        proxy_.SetScript(script_);
        const std::size_t session = proxy_.Sessions().size();
        TableWndProc(kLobbyConnectRequest, 0, 0);
        ASSERT_TRUE(peers::WaitUntil(
            [&] {
                if (proxy_.Sessions().size() <= session)
                    return false;
                const peers::ProxySession &s = *proxy_.Sessions()[session];
                // Waits until the client has sent the request for the stage at which the proxy
                // stays silent.
                return stage == ProxyStage::Greeting ? !s.greeting.isEmpty()
                       : stage == ProxyStage::Auth   ? !s.authRequest.isEmpty()
                                                     : !s.connectRequest.isEmpty();
            },
            5000));
        ASSERT_TRUE(g_bLoginPending);
        // Snapshot of everything the client wrote before the tunnel, compared after the leave.
        const QByteArray handshake = proxy_.Sessions()[session]->beforeTunnel;

        // While a login is pending, a close request gets the login-pending answer instead of
        // closing the table.
        TableWndProc(kLobbyCloseRequest, 0, 0);
        EXPECT_TRUE(Lobby().WaitFor(kLobbyLoginPending)) << "a pending login is not left";
        // The leave ends the handshake: the step returns to 0 and the pending login is cleared.
        TableWndProc(kLobbyLeaveRequest, 0, 0);
        EXPECT_TRUE(g_bGameMode);
        EXPECT_EQ(g_nProxyStep, 0);
        EXPECT_FALSE(g_bLoginPending);
        ASSERT_TRUE(
            peers::WaitUntil([&] { return proxy_.Sessions()[session]->clientClosed; }, 3000));
        peers::RunEventsFor(300); // a look at the handshake still queued runs meanwhile
        EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(proxy_.Sessions()[session]->beforeTunnel, handshake)
            << "the leave block went into the handshake";
        EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]);
        EXPECT_TRUE(g_ButtonDown[2]);
        // Clears the lobby's messages so the next stage's WaitFor sees only its own.
        Lobby().Clear();
    }
}

// --- The pending login ---

// Every handshake that ends without logging in ends the pending login: the lobby can close
// the table afterwards.
TEST_F(Proxy, AFailedHandshakeLeavesNoLoginPending)
{
    // Each named fault is applied to a copy, so script_ stays unchanged between passes.
    for (const char *fault : {"auth-fail", "connect-refused", "eof-connect"}) {
        SCOPED_TRACE(fault);
        boxes_.clear();
        peers::ProxyScript script = script_;
        ASSERT_TRUE(peers::ApplyProxyFault(QLatin1String(fault), &script));
        proxy_.SetScript(script);
        ConnectViaProxy(Sock());
        ASSERT_TRUE(peers::WaitUntil([&] { return !boxes_.isEmpty(); }, 5000));
        EXPECT_FALSE(g_bLoginPending);
        Lobby().Clear();
        // After the failure the close request must close the table: no login-pending answer and
        // exactly one table-closed.
        TableWndProc(kLobbyCloseRequest, 0, 0);
        ASSERT_TRUE(Lobby().Sync());
        EXPECT_EQ(Lobby().Count(kLobbyLoginPending), 0);
        EXPECT_EQ(Lobby().Count(kLobbyTableClosed), 1);
    }
}

// --- Queued blocks and the handshake ---

// A block queued while the handshake runs is not written into it; once the tunnel stands the
// login goes first and the blocks queued after it follow.
TEST_F(Proxy, NothingQueuedIsWrittenIntoTheHandshake)
{
    // The proxy withholds its connect reply for 500 ms, leaving a window in which blocks are
    // queued.
    script_.lateAt = ProxyStage::Connect;
    script_.lateMs = 500;
    proxy_.SetScript(script_);
    ConnectViaProxy(Sock());
    ASSERT_TRUE(peers::WaitUntil(
        [&] { return !proxy_.Sessions().empty() && !Session().connectRequest.isEmpty(); }, 5000));
    // Queues a keep-alive and a chat block while the connect reply is still withheld.
    TimerKeepAlive_Timer();
    g_sChatText = QStringLiteral("hello");
    InstructionBlock chat;
    chat[3] = InstrChat;
    SendInstruction(chat);
    Tick(4);
    // Up to this point the proxy has received only the three handshake requests.
    EXPECT_EQ(Session().beforeTunnel,
              Session().greeting + Session().authRequest + Session().connectRequest);

    ASSERT_TRUE(peers::WaitUntil([] { return g_bGameMode; }, 5000));
    ASSERT_TRUE(server_.WaitForInstruction(InstrLogin, 3000));
    // A keep-alive queued after the tunnel stands.
    TimerKeepAlive_Timer();
    Tick(2);
    ASSERT_TRUE(server_.WaitForInstruction(InstrKeepAlive, 3000));
    peers::RunEventsFor(100);
    // Exactly two blocks arrive at the server, the login first and then the keep-alive.
    ASSERT_EQ(server_.Received().size(), 2u);
    EXPECT_EQ(server_.Received()[0].Instruction(), InstrLogin);
    EXPECT_EQ(server_.Received()[1].Instruction(), InstrKeepAlive);
    // The size check confirms that nothing was added to the pre-tunnel bytes after the tunnel came
    // up.
    EXPECT_EQ(Session().beforeTunnel.size(),
              (Session().greeting + Session().authRequest + Session().connectRequest).size());
    EXPECT_TRUE(boxes_.isEmpty());
}

// apply edits the table's settings directly, and text is the box that the refusal must show.
struct BadSetting
{
    const char *name;
    std::function<void()> apply;
    QString text;
};

void PrintTo(const BadSetting &b, std::ostream *os)
{
    *os << b.name;
}

class ProxyRefusedSetting : public Proxy, public testing::WithParamInterface<BadSetting>
{};

TEST_P(ProxyRefusedSetting, IsRefusedBeforeTheProxyIsContacted)
{
    GetParam().apply();
    proxy_.SetScript(script_);
    ConnectViaProxy(Sock());
    // Gives any connection time to reach the proxy; the proxy must still have no session.
    peers::RunEventsFor(200);
    EXPECT_EQ(boxes_, QStringList{GetParam().text});
    EXPECT_TRUE(proxy_.Sessions().empty());
    EXPECT_EQ(Sock().State(), platform::sckClosed);
    EXPECT_FALSE(trace_.Contains(kPassword));
}

// Covers proxy ports 0 and 65536, a 256-byte user (a length byte holds at most 255), a password
// that cannot be Latin-1 encoded, a three-part server address, a host name and server port 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, ProxyRefusedSetting,
    testing::Values(
        BadSetting{"proxyPort0", [] { g_ProxyAddr.Port = 0; }, kProxyGreetingFailed},
        BadSetting{"proxyPort65536", [] { g_ProxyAddr.Port = 65536; }, kProxyGreetingFailed},
        BadSetting{"user256Bytes", [] { g_ProxyLogin.User = QString(256, QLatin1Char('u')); },
                   kProxyAuthFailed},
        BadSetting{"passwordWithAChineseCharacter",
                   [] { g_ProxyLogin.Password = kPassword + QStringLiteral("密"); },
                   kProxyAuthFailed},
        BadSetting{"serverAddressOfThreeParts",
                   [] { g_ServerAddr.Host = QStringLiteral("127.0.1"); }, kProxyConnectFailed},
        BadSetting{"serverAddressAName", [] { g_ServerAddr.Host = QStringLiteral("localhost"); },
                   kProxyConnectFailed},
        BadSetting{"serverPort0", [] { g_ServerAddr.Port = 0; }, kProxyConnectFailed}),
    [](const testing::TestParamInfo<BadSetting> &info) { return std::string(info.param.name); });

TEST_F(Proxy, APortAbove32767IsAPort)
{
    // A separate proxy on the first free port from 40000 to 40099. Such a port would turn negative
    // if read as a signed 16-bit value.
    peers::Socks5Proxy high;
    quint16 port = 0;
    for (quint16 p = 40000; p < 40100 && !port; ++p)
        if (high.Listen(p))
            port = p;
    if (!port)
        GTEST_SKIP() << "no free port above 32767";
    high.SetScript(script_);
    g_ProxyAddr.Port = port;
    ConnectViaProxy(Sock());
    peers::WaitUntil([] { return g_bGameMode; }, 5000);
    ExpectTunnel();
}

// --- A real SOCKS5 server ---

class RealProxy : public Proxy
{
protected:
    void SetUp() override
    {
        Proxy::SetUp();
        // The test is skipped when the microsocks program cannot be found.
        if (peers::MicroSocks::Program().isEmpty())
            GTEST_SKIP() << "microsocks is not installed";
        ASSERT_TRUE(microsocks_.Start(kUser, kPassword));
        // Only the proxy address moves to microsocks; the server address is still the local table
        // server.
        g_ProxyAddr.Port = microsocks_.Port();
    }
    peers::MicroSocks microsocks_;
};

TEST_F(RealProxy, TheTunnelStandsAndCarriesTheLogin)
{
    ConnectViaProxy(Sock());
    peers::WaitUntil([&] { return g_bGameMode || !boxes_.isEmpty(); }, 5000);
    ExpectTunnel();
    // The tunnel carries the table protocol both ways.
    ASSERT_TRUE(server_.Send(Bytes(TaggedBlock(5, 9))));
    EXPECT_TRUE(peers::WaitUntil(
        [] { return RingBytesHeld(g_nRecvRead, g_nRecvWrite) == kBlockSize; }, 3000));
}

TEST_F(RealProxy, AWrongPasswordIsTheAuthenticationFailure)
{
    // The password differs from the one microsocks was started with.
    g_ProxyLogin.Password = QStringLiteral("not-the-password");
    ConnectViaProxy(Sock());
    peers::WaitUntil([&] { return !boxes_.isEmpty(); }, 5000);
    EXPECT_EQ(boxes_, QStringList{kProxyAuthFailed});
    EXPECT_EQ(Sock().State(), platform::sckClosed);
    // No login is left pending: the lobby's close request closes the table.
    EXPECT_FALSE(g_bLoginPending);
    TableWndProc(kLobbyCloseRequest, 0, 0);
    EXPECT_TRUE(Lobby().WaitFor(kLobbyTableClosed));
    EXPECT_EQ(Lobby().Count(kLobbyLoginPending), 0);
}

} // namespace
