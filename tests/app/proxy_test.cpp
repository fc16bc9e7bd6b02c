// Connecting through a SOCKS5 proxy: the handshake's bytes, the login through the tunnel and a
// reconnection through it, against the scripted proxy and a real microsocks; every way the
// proxy can fail, each with its own text, and a proxy that never answers, within a bound.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "microsocks.h"
#include "socks5_proxy.h"
#include "wait.h"

#include <QByteArray>
#include <QHostAddress>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>

namespace app_test {
namespace {

const QString kTunnelUp = SysMsg(0, QStringLiteral("连接代理服务器成功！"));
const QString kProxiedLogin = SysMsg(0, kLoggedInText);
const QString kGreetingFailed = QStringLiteral("请求代理失败！");
const QString kAuthFailed = QStringLiteral("代理服务器用户验证失败！");
const QString kConnectFailed = QStringLiteral("通过代理连接主站失败！");

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

class ProxyTest : public AppTest
{
protected:
    PlayerLine ProxyLine(quint16 proxyPort, const QString &user, const QString &password)
    {
        PlayerLine line;
        line.serverPort = server.Port();
        line.mode = 5;
        line.proxyHost = QStringLiteral("127.0.0.1");
        line.proxyPort = proxyPort;
        line.proxyUser = user;
        line.proxyPassword = password;
        return line;
    }

    // The client's event loop runs: a query is answered (no game: 0x400).
    void ExpectResponsive()
    {
        const int before = PostCount(kTableClosed);
        ASSERT_TRUE(peers::WaitUntil([&] { return lobby.WindowExists(kTableCaption); }, 5000));
        ASSERT_TRUE(PostToTable(kGameRunning));
        EXPECT_TRUE(WaitForPost(kTableClosed, before + 1, 3000));
        EXPECT_TRUE(ClientRunning());
    }
};

TEST_F(ProxyTest, ScriptedProxyWithUserAndPasswordCarriesLoginAndReconnection)
{
    server.SetAcceptLogin(true);
    peers::Socks5Proxy proxy;
    peers::ProxyScript script;
    script.user = "puser";
    script.password = kProxyPassword.toLatin1();
    proxy.SetScript(script);
    ASSERT_TRUE(proxy.Listen());
    StartClient(ProxyLine(proxy.Port(), QStringLiteral("puser"), kProxyPassword).Text());

    ASSERT_TRUE(WaitForTrace(kProxiedLogin, 10000));
    ASSERT_EQ(proxy.Sessions().size(), 1u);
    const peers::ProxySession &s = *proxy.Sessions().front();
    EXPECT_EQ(s.greeting, Bytes({5, 2, 0, 2}));
    EXPECT_EQ(s.authRequest,
              Bytes({1, 5}) + "puser" + char(kProxyPassword.size()) + kProxyPassword.toLatin1());
    EXPECT_EQ(s.connectRequest,
              Bytes({5, 1, 0, 1, 127, 0, 0, 1, server.Port() >> 8, server.Port() & 0xFF}));
    // The login block is the first thing through the tunnel.
    ASSERT_GE(s.relayedToServer.size(), peers::kBlockSize);
    EXPECT_EQ(s.relayedToServer.left(peers::kBlockSize), server.ReceivedWith(18).front().bytes);
    EXPECT_EQ(server.ReceivedWith(18).front().bytes.mid(16, 6), QByteArray("alice\0", 6));
    const QStringList trace = Trace();
    EXPECT_LT(trace.indexOf(kTunnelUp), trace.indexOf(kProxiedLogin));
    EXPECT_TRUE(WaitForPost(kLoginSent, 2, 2000));

    // A lost link is taken up again through a new handshake.
    server.DropLink();
    ASSERT_TRUE(server.WaitForInstruction(28, 10000));
    ASSERT_EQ(proxy.Sessions().size(), 2u);
    EXPECT_EQ(proxy.Sessions()[1]->authRequest, s.authRequest);
    EXPECT_EQ(proxy.Sessions()[1]->connectRequest, s.connectRequest);
    EXPECT_TRUE(proxy.Sessions()[0]->clientClosed);
    EXPECT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("正在重连服务器，请等待...！")), 5000));

    // Left and connected again on the lobby's request: a third handshake carries the login.
    ASSERT_TRUE(PostToTable(kTableClosed));
    ASSERT_TRUE(server.WaitForInstruction(16, 5000));
    ASSERT_TRUE(peers::WaitUntil([&] { return proxy.Sessions()[1]->clientClosed; }, 5000));
    ASSERT_TRUE(PostToTable(kConnect));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(18).size() == 2; }, 10000));
    EXPECT_EQ(server.ReceivedWith(18)[1].bytes, server.ReceivedWith(18)[0].bytes);
    EXPECT_EQ(server.ReceivedWith(28).size(), 1u);
    ASSERT_EQ(proxy.Sessions().size(), 3u);
    EXPECT_EQ(proxy.Sessions()[2]->authRequest, s.authRequest);
    EXPECT_EQ(TraceCount(kTunnelUp), 3);
}

// A proxy that speaks before the client's greeting answers nothing the client asked: its bytes
// must not stand in for a reply, let the login block out before the connect reply, or shift the
// blocks after it, whatever state the last connection ended in.
//
// Bytes that cross the greeting on the way are, as far as any client can tell, the proxy's reply
// to it; such an attempt fails on the proxy's next reply and the test tries again. Each attempt
// starts with the greeting, whichever way the race went.
class EarlyProxyBytesTest : public ProxyTest
{
protected:
    void SetUp() override
    {
        ProxyTest::SetUp();
        server.SetAcceptLogin(true);
        script.user = "puser";
        script.password = kProxyPassword.toLatin1();
        ASSERT_TRUE(proxy.Listen());
    }

    void Start()
    {
        proxy.SetScript(script);
        StartClient(ProxyLine(proxy.Port(), QStringLiteral("puser"), kProxyPassword).Text());
    }

    // Everything the client sends before the tunnel stands: greeting, user/password, connect.
    QByteArray Handshake() const
    {
        return kGreeting + Bytes({1, 5}) + "puser" + char(kProxyPassword.size()) +
               kProxyPassword.toLatin1() +
               Bytes({5, 1, 0, 1, 127, 0, 0, 1, server.Port() >> 8, server.Port() & 0xFF});
    }

    // What a session got before its tunnel: the whole handshake when the tunnel stood, else a
    // part that starts with the greeting.
    void ExpectHandshakeFirst(const peers::ProxySession &s) const
    {
        SCOPED_TRACE(testing::Message() << "proxy session " << s.index);
        if (s.tunnelUp) {
            EXPECT_EQ(s.beforeTunnel, Handshake());
        } else {
            EXPECT_TRUE(s.beforeTunnel.startsWith(kGreeting));
            EXPECT_LE(s.beforeTunnel.size(), Handshake().size());
        }
    }

    int MsgBoxCount() const { return int(Trace().filter(QStringLiteral("msgbox\t")).size()); }

    const QByteArray kGreeting = Bytes({5, 2, 0, 2});
    peers::Socks5Proxy proxy;
    peers::ProxyScript script;
};

TEST_F(EarlyProxyBytesTest, AfterATunnelDroppedTheyAreNotTakenForTheConnectReply)
{
    Start();
    ASSERT_TRUE(WaitForTrace(kProxiedLogin, 10000));
    ASSERT_EQ(proxy.Sessions().size(), 1u);
    EXPECT_EQ(proxy.Sessions()[0]->beforeTunnel, Handshake());

    ASSERT_TRUE(peers::ApplyProxyFault(QStringLiteral("write-first"), &script));
    proxy.SetScript(script);
    server.DropLink();
    ASSERT_TRUE(proxy.WaitForSessions(2, 10000));
    // The reconnection goes on every 3 s past an attempt that lost the race; on a loaded
    // machine the proxy's early bytes come late more often, so the whole reconnection's 21
    // attempts may be needed for one that wins.
    ASSERT_TRUE(server.WaitForInstruction(28, 70000));
    int failedAttempts = 0;
    for (std::size_t i = 1; i < proxy.Sessions().size(); ++i) {
        ExpectHandshakeFirst(*proxy.Sessions()[i]);
        failedAttempts += proxy.Sessions()[i]->tunnelUp ? 0 : 1;
    }
    const peers::ProxySession &tunnel = *proxy.Sessions().back();
    ASSERT_TRUE(tunnel.tunnelUp);
    EXPECT_EQ(tunnel.relayedToServer.left(peers::kBlockSize),
              server.ReceivedWith(28).front().bytes);
    // The server's blocks are read on their boundaries: its reply, and one after it.
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kReconnectedText), 5000));
    ASSERT_TRUE(server.Send(peers::ReconnectReply()));
    EXPECT_TRUE(WaitForTrace(SysMsg(0, kReconnectedText), 5000, 2));
    // A hidden reconnection says each failed attempt in the status line, never in a box.
    EXPECT_EQ(MsgBoxCount(), 0);
    int failedLines = 0;
    for (const QString &text : {kGreetingFailed, kAuthFailed, kConnectFailed})
        failedLines += TraceCount(SysMsg(0, text));
    EXPECT_EQ(failedLines, failedAttempts);
    EXPECT_EQ(TraceCount(kTunnelUp), 2);
}

TEST_F(EarlyProxyBytesTest, AfterAFailedGreetingTheyAreNotJudgedAsItsReply)
{
    peers::ProxyScript failing = script;
    failing.greetingReply = Bytes({0xEE, 0x01});
    proxy.SetScript(failing);
    StartClient(ProxyLine(proxy.Port(), QStringLiteral("puser"), kProxyPassword).Text());
    ASSERT_TRUE(WaitForTrace(MsgBox(QStringLiteral("Morvask"), kGreetingFailed), 6000));
    ASSERT_TRUE(peers::WaitUntil([&] { return proxy.Sessions().front()->clientClosed; }, 3000));

    // The lobby asks again and the proxy speaks first with what would pass for a method choice.
    // Each request is one attempt: the login, or one box.
    script.writeFirst = Bytes({5, 0});
    proxy.SetScript(script);
    bool loggedIn = false;
    for (int attempt = 1; attempt <= 3 && !loggedIn; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt);
        const int boxes = MsgBoxCount();
        const int sessions = int(proxy.Sessions().size());
        ASSERT_TRUE(PostToTable(kConnect));
        ASSERT_TRUE(proxy.WaitForSessions(sessions + 1, 5000));
        const peers::ProxySession &s = *proxy.Sessions().back();
        ASSERT_TRUE(peers::WaitUntil(
            [&] { return TraceCount(kProxiedLogin) > 0 || s.clientClosed; }, 10000));
        peers::RunEventsFor(500); // room for a second box
        loggedIn = TraceCount(kProxiedLogin) > 0;
        EXPECT_EQ(MsgBoxCount() - boxes, loggedIn ? 0 : 1);
        ExpectHandshakeFirst(s);
    }
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(server.ReceivedWith(18).size(), 1u);
}

TEST_F(ProxyTest, ReconnectionGoesOnAfterTheProxyFailedAnAttempt)
{
    server.SetAcceptLogin(true);
    peers::Socks5Proxy proxy;
    ASSERT_TRUE(proxy.Listen());
    StartClient(ProxyLine(proxy.Port(), QStringLiteral("puser"), kProxyPassword).Text());
    ASSERT_TRUE(WaitForTrace(kProxiedLogin, 10000));

    // The first attempt meets a proxy that offers no method; the next one goes through.
    peers::ProxyScript refusing;
    ASSERT_TRUE(peers::ApplyProxyFault(QStringLiteral("no-method"), &refusing));
    proxy.SetScript(refusing);
    server.DropLink();
    // A hidden reconnection says so in the status line; no box holds the player meanwhile.
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kGreetingFailed), 8000));
    proxy.SetScript({});
    ASSERT_TRUE(server.WaitForInstruction(28, 8000));
    EXPECT_EQ(proxy.Sessions().size(), 3u);
    EXPECT_TRUE(Trace().filter(QStringLiteral("msgbox\t")).isEmpty());
    EXPECT_EQ(TraceCount(SysMsg(0, QStringLiteral("正在重新连接服务器..."))), 2);
    EXPECT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("正在重连服务器，请等待...！")), 5000));
}

struct TunnelCase
{
    const char *name;
    peers::ProxyScript script;
    bool serverSpeaksFirst = false;
};

void PrintTo(const TunnelCase &c, std::ostream *os)
{
    *os << c.name;
}

peers::ProxyScript WithFault(const char *fault, peers::ProxyScript script = {})
{
    peers::ApplyProxyFault(QLatin1String(fault), &script);
    return script;
}

class ProxyTunnelTest : public ProxyTest, public testing::WithParamInterface<TunnelCase>
{};

// However the proxy's replies come, the bytes after the connect reply are the table's.
TEST_P(ProxyTunnelTest, LoginGoesThrough)
{
    const TunnelCase &c = GetParam();
    if (c.serverSpeaksFirst)
        server.SendOnAccept(peers::LoginReply());
    else
        server.SetAcceptLogin(true);
    peers::Socks5Proxy proxy;
    proxy.SetScript(c.script);
    ASSERT_TRUE(proxy.Listen());
    StartClient(ProxyLine(proxy.Port(), QStringLiteral("puser"), kProxyPassword).Text());
    ASSERT_TRUE(WaitForTrace(kProxiedLogin, 10000));
    ASSERT_EQ(proxy.Sessions().size(), 1u);
    // Without a user the proxy picks method 0 and the authentication is skipped.
    EXPECT_EQ(proxy.Sessions().front()->authRequest.isEmpty(), c.script.user.isEmpty());
    EXPECT_EQ(server.ReceivedWith(18).size(), 1u);
    EXPECT_EQ(TraceCount(kProxiedLogin), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ProxyTunnelTest,
    testing::Values(TunnelCase{"no_authentication", {}},
                    TunnelCase{"one_byte_pieces",
                               [] {
                                   peers::ProxyScript s;
                                   s.user = "puser";
                                   s.password = kProxyPassword.toLatin1();
                                   s.splitBytes = 1;
                                   s.splitDelayMs = 20;
                                   return s;
                               }()},
                    TunnelCase{"domain_address_reply", WithFault("atyp-domain")},
                    TunnelCase{"ipv6_address_reply", WithFault("atyp-ipv6")},
                    TunnelCase{"reply_joined_with_server_bytes", WithFault("join"), true}),
    [](const testing::TestParamInfo<TunnelCase> &info) { return std::string(info.param.name); });

struct MicroSocksCase
{
    const char *name;
    QString password;
    bool loggedIn;
};

void PrintTo(const MicroSocksCase &c, std::ostream *os)
{
    *os << c.name;
}

class MicroSocksTest : public ProxyTest, public testing::WithParamInterface<MicroSocksCase>
{};

TEST_P(MicroSocksTest, UserAndPassword)
{
    const MicroSocksCase &c = GetParam();
    secrets << c.password;
    if (peers::MicroSocks::Program().isEmpty())
        GTEST_SKIP() << "microsocks is not installed (scripts/install-deps)";
    peers::MicroSocks socks;
    ASSERT_TRUE(socks.Start(QStringLiteral("puser"), kProxyPassword));
    server.SetAcceptLogin(true);
    StartClient(ProxyLine(socks.Port(), QStringLiteral("puser"), c.password).Text());

    if (c.loggedIn) {
        ASSERT_TRUE(WaitForTrace(kProxiedLogin, 10000));
        EXPECT_EQ(server.ReceivedWith(18).size(), 1u);
        EXPECT_EQ(TraceCount(kTunnelUp), 1);
    } else {
        ASSERT_TRUE(WaitForTrace(MsgBox(QStringLiteral("Morvask"), kAuthFailed), 10000));
        EXPECT_EQ(server.ConnectionsAccepted(), 0);
        ExpectResponsive();
        // The failed handshake left no login pending: the lobby may close the table.
        const int closed = PostCount(kTableClosed);
        ASSERT_TRUE(PostToTable(kLoginSent));
        EXPECT_TRUE(WaitForPost(kTableClosed, closed + 1, 3000));
        EXPECT_EQ(PostCount(kLoginPending), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Passwords, MicroSocksTest,
                         testing::Values(MicroSocksCase{"right_password", kProxyPassword, true},
                                         MicroSocksCase{"wrong_password",
                                                        QStringLiteral("Wr0ng-pw"), false}),
                         [](const testing::TestParamInfo<MicroSocksCase> &info) {
                             return std::string(info.param.name);
                         });

struct FaultCase
{
    const char *fault; // a fault name of the scripted proxy; "none-listening": no proxy at all
    QString text;
    int withinMs; // how long the client may take to give up
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.fault;
}

class ProxyFaultTest : public ProxyTest, public testing::WithParamInterface<FaultCase>
{};

TEST_P(ProxyFaultTest, ShowsItsTextClosesAndRunsOn)
{
    const FaultCase &c = GetParam();
    server.SetAcceptLogin(true);
    peers::Socks5Proxy proxy;
    quint16 port = 0;
    if (QLatin1String(c.fault) == QLatin1String("none-listening")) {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    } else {
        peers::ProxyScript script;
        script.user = "puser";
        script.password = kProxyPassword.toLatin1();
        ASSERT_TRUE(peers::ApplyProxyFault(QLatin1String(c.fault), &script));
        proxy.SetScript(script);
        ASSERT_TRUE(proxy.Listen());
        port = proxy.Port();
    }
    StartClient(ProxyLine(port, QStringLiteral("puser"), kProxyPassword).Text());

    // The client's bound counts from its connection attempt: on a loaded machine an
    // instrumented program can take seconds to start.
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kConnectingText), 30000));
    const QString box = MsgBox(QStringLiteral("Morvask"), c.text);
    ASSERT_TRUE(WaitForTrace(box, c.withinMs + 5000));
    EXPECT_EQ(Trace().filter(QStringLiteral("msgbox\t")).size(), 1);
    // The client closed its side of the proxy's connection.
    if (!proxy.Sessions().empty()) {
        EXPECT_TRUE(peers::WaitUntil([&] { return proxy.Sessions().front()->clientClosed; }, 3000));
    }
    EXPECT_EQ(server.ConnectionsAccepted(), 0);
    EXPECT_EQ(TraceCount(kTunnelUp), 0);
    ExpectResponsive();
    EXPECT_TRUE(Trace().filter(QStringLiteral("end\t")).isEmpty());
}

// Replies come at once; a proxy that says nothing is given up after its bound (10 s).
INSTANTIATE_TEST_SUITE_P(Faults, ProxyFaultTest,
                         testing::Values(FaultCase{"none-listening", kGreetingFailed, 1000},
                                         FaultCase{"no-method", kGreetingFailed, 1000},
                                         FaultCase{"eof-greeting", kGreetingFailed, 1000},
                                         FaultCase{"silent-greeting", kGreetingFailed, 10000},
                                         FaultCase{"auth-fail", kAuthFailed, 1000},
                                         FaultCase{"auth-v5", kAuthFailed, 1000},
                                         FaultCase{"eof-auth", kAuthFailed, 1000},
                                         FaultCase{"silent-auth", kAuthFailed, 10000},
                                         FaultCase{"connect-refused", kConnectFailed, 1000},
                                         FaultCase{"eof-connect", kConnectFailed, 1000},
                                         FaultCase{"silent-connect", kConnectFailed, 10000}),
                         [](const testing::TestParamInfo<FaultCase> &info) {
                             std::string name = info.param.fault;
                             for (char &ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

} // namespace
} // namespace app_test
