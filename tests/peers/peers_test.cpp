// The test peers, each against plain Qt sockets or the platform layer.
#include "blocks.h"
#include "microsocks.h"
#include "socks5_proxy.h"
#include "table_server.h"
#include "test_lobby.h"
#include "wait.h"

#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/window_link.h"
#include "platform/window_listener.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using peers::MakeBlock;
using peers::ProxyScript;
using peers::Socks5Proxy;
using peers::TableServer;
using peers::TestLobby;

// Bound for every wait in these tests. Each wait returns as soon as its condition holds, so
// passing tests rarely come near it.
constexpr int kTimeoutMs = 5000;

// A client on the platform socket that keeps every arrival apart.
class Client
{
public:
    // Every data arrival is kept twice: as its own entry in arrivals, for tests that count how a
    // reply was split, and appended to got, which Take consumes.
    Client()
    {
        sock.OnDataArrival([this](qint64) {
            const QByteArray bytes = sock.GetData();
            arrivals.push_back(bytes);
            got += bytes;
        });
        sock.OnClose([this] { closed = true; });
    }
    // The wait ends on either connected or error, so a refused connection fails quickly instead of
    // running out the timeout. Only the connected state counts as success.
    bool Connect(quint16 port)
    {
        sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
        sock.SetRemotePort(port);
        sock.Connect();
        return peers::WaitUntil(
                   [&] {
                       return sock.State() == platform::sckConnected ||
                              sock.State() == platform::sckError;
                   },
                   kTimeoutMs) &&
               sock.State() == platform::sckConnected;
    }
    void Send(const QByteArray &bytes) { sock.SendData(bytes); }
    // Waits until n bytes have come; returns them and keeps the rest.
    QByteArray Take(int n, int timeoutMs = kTimeoutMs)
    {
        // If the bytes do not come in time, the result is shorter than n and the comparison that
        // follows fails. With 300 bytes in got, Take(272) returns the first 272 and leaves 28 for
        // the next call.
        peers::WaitUntil([&] { return got.size() >= n; }, timeoutMs);
        const QByteArray head = got.left(n);
        got.remove(0, head.size());
        return head;
    }

    platform::Socket sock;
    QByteArray got;
    std::vector<QByteArray> arrivals;
    bool closed = false;
};

// A login block of instruction 18, with the account written at offset 16 and the credential at
// offset 32.
QByteArray Login(const QByteArray &account, const QByteArray &credential)
{
    QByteArray block = MakeBlock(18);
    peers::PutBytes(block, 16, account);
    peers::PutBytes(block, 32, credential);
    return block;
}

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The client's side of a SOCKS5 handshake with user and password, to a loopback target.
QByteArray Greeting()
{
    // The SOCKS5 greeting: version 5 offering two methods, no authentication and user/password. A
    // proxy with credentials picks the second.
    return Hex("05020002");
}
QByteArray AuthRequest(const QByteArray &user, const QByteArray &password)
{
    // The user/password subnegotiation: version 1, then the user and the password, each preceded
    // by its length byte.
    return QByteArray(1, '\x01') + char(user.size()) + user + char(password.size()) + password;
}
QByteArray ConnectRequest(quint16 port, const char *ipHex = "7f000001")
{
    // A connect request for an IPv4 address with the port in network order: port 9000 ends the
    // request with 23 28, as the refusal test below checks.
    return Hex("05010001") + Hex(ipHex) + char(port >> 8) + char(port & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Table server

TEST(TableServer, FollowsItsRulesAndRecordsEveryBlockWithItsTime)
{
    // Three rules: the hello on accept, the answer 150 ms after a block of instruction 7, and an
    // immediate drop on instruction 16.
    TableServer server;
    ASSERT_TRUE(server.Listen());
    const QByteArray hello = MakeBlock(20, {{6, 1}});
    const QByteArray answer = MakeBlock(23, {{6, 2}});
    server.SendOnAccept(hello);
    server.SendOnInstruction(7, answer, 150);
    server.DropOnInstruction(16, 0);

    Client c;
    ASSERT_TRUE(c.Connect(server.Port()));
    EXPECT_EQ(c.Take(272), hello);
    // A block in pieces is still one block.
    const QByteArray play = MakeBlock(7, {{6, 1}, {15, 1}});
    // The first 100 bytes go alone and events then run for 30 ms, so the server must hold the
    // partial block until the rest arrives.
    c.Send(play.left(100));
    peers::RunEventsFor(30);
    // Timed from the last piece, since the server's delay counts from the completed block.
    QElapsedTimer sent;
    sent.start();
    c.Send(play.mid(100));
    ASSERT_TRUE(server.WaitForBlocks(1, kTimeoutMs));
    EXPECT_EQ(c.Take(272), answer);
    EXPECT_GE(sent.elapsed(), 130); // the rule's 150 ms, less a coarse timer's slack
    ASSERT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(server.Received()[0].bytes, play);
    // Connections are numbered from 1, in order of acceptance.
    EXPECT_EQ(server.Received()[0].connection, 1);
    EXPECT_GT(server.Received()[0].atMs, 0);

    // The drop rule closes the link, but the block that triggered it is still recorded, with a
    // time no earlier than the block before it.
    c.Send(MakeBlock(16, {{15, 1}}));
    EXPECT_TRUE(peers::WaitUntil([&] { return c.closed; }, kTimeoutMs));
    ASSERT_EQ(server.ReceivedWith(16).size(), 1u);
    EXPECT_GE(server.ReceivedWith(16)[0].atMs, server.Received()[0].atMs);
}

TEST(TableServer, AnswersLoginAndReconnectionWhenAskedTo)
{
    TableServer server;
    ASSERT_TRUE(server.Listen());
    // Asks for a login reply that carries 15 and the page text.
    server.SetAcceptLogin(true, 15, "http://example.invalid/page");
    Client c;
    ASSERT_TRUE(c.Connect(server.Port()));
    c.Send(Login("player", "secret"));
    const QByteArray reply = c.Take(272);
    ASSERT_EQ(reply.size(), 272);
    EXPECT_EQ(peers::InstructionOf(reply), 18);
    // Byte 11 carries the given 15 and byte 15 is 1. The 27-byte text starts at offset 16 and is
    // followed by a zero byte.
    EXPECT_EQ(static_cast<unsigned char>(reply[11]), 15);
    EXPECT_EQ(static_cast<unsigned char>(reply[15]), 1);
    EXPECT_EQ(reply.mid(16, 27), QByteArray("http://example.invalid/page"));
    EXPECT_EQ(reply[16 + 27], '\0');

    QByteArray reconnect = Login("player", "secret");
    // Byte 3 holds the instruction number, as the script test shows "3=20" building the same bytes
    // as MakeBlock(20). Setting it to 28 turns the login into a reconnection, which is answered
    // with instruction 29.
    reconnect[3] = 28;
    c.Send(reconnect);
    const QByteArray again = c.Take(272);
    EXPECT_EQ(peers::InstructionOf(again), 29);
    EXPECT_EQ(static_cast<unsigned char>(again[15]), 1);
}

TEST(TableServer, RefusesStaysSilentAndDropsOnRequest)
{
    TableServer server;
    ASSERT_TRUE(server.Listen());
    server.SendOnAccept(MakeBlock(20));
    server.SetAcceptLogin(true);

    // While the server refuses, a connection ends in the error state instead of being accepted.
    ASSERT_TRUE(server.SetRefusing(true));
    Client refused;
    EXPECT_FALSE(refused.Connect(server.Port()));
    EXPECT_EQ(refused.sock.State(), platform::sckError);
    ASSERT_TRUE(server.SetRefusing(false));

    // A silent server still records the login but sends nothing back, not even its block on accept
    // or its login reply. The 150 ms of events give any reply time to show.
    server.SetSilent(true);
    Client quiet;
    ASSERT_TRUE(quiet.Connect(server.Port()));
    quiet.Send(Login("a", "b"));
    ASSERT_TRUE(server.WaitForInstruction(18, kTimeoutMs));
    peers::RunEventsFor(150);
    EXPECT_TRUE(quiet.got.isEmpty());

    server.SetSilent(false);
    Client dropped;
    ASSERT_TRUE(dropped.Connect(server.Port()));
    EXPECT_EQ(dropped.Take(272).size(), 272);
    // Two connections are open, the silent one and this one. The refused attempt never became a
    // connection.
    EXPECT_EQ(server.OpenConnections(), 2);
    // Drops every open link, so both clients see the close.
    server.DropLink();
    EXPECT_TRUE(peers::WaitUntil([&] { return dropped.closed && quiet.closed; }, kTimeoutMs));
    EXPECT_EQ(dropped.sock.State(), platform::sckClosing);
    // Still 2, because the refused attempt was never accepted.
    EXPECT_EQ(server.ConnectionsAccepted(), 2);

    // A reset reads the same to the client: the peer has gone.
    Client reset;
    ASSERT_TRUE(reset.Connect(server.Port()));
    EXPECT_EQ(reset.Take(272).size(), 272);
    server.DropLink(true);
    EXPECT_TRUE(peers::WaitUntil([&] { return reset.closed; }, kTimeoutMs));
    EXPECT_EQ(reset.sock.State(), platform::sckClosing);
}

TEST(TableServer, ScriptLinesBecomeRules)
{
    // Comment lines and text after '#' are skipped, so these five lines give four rules.
    const QString script =
        QStringLiteral("# a comment\n"
                       "accept send 3=20 6=1 16=text:\"Nick Name\" 268=le32:511\n"
                       "recv 18 after 50 send 3=18 15=1 11=0x14 # trailing comment\n"
                       "accept after 5000 drop\n"
                       "recv 16 drop\n");
    std::vector<peers::ServerRule> rules;
    QString error;
    ASSERT_TRUE(peers::ParseServerScript(script, &rules, &error)) << error.toStdString();
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[1].trigger, peers::ServerRule::Trigger::Instruction);
    EXPECT_EQ(rules[1].instruction, 18);
    EXPECT_EQ(rules[1].delayMs, 50);
    EXPECT_EQ(rules[2].action, peers::ServerRule::Action::Drop);
    EXPECT_EQ(rules[2].delayMs, 5000);

    // The first rule's text goes in at offset 16, and le32:511 writes 511 little-endian at offset
    // 268, that is ff 01 00 00.
    QByteArray first = MakeBlock(20, {{6, 1}});
    peers::PutBytes(first, 16, "Nick Name");
    peers::PutBytes(first, 268, Hex("ff010000"));
    EXPECT_EQ(rules[0].bytes, first);
    // 0x14 in the script is the same byte as 20 here.
    EXPECT_EQ(rules[1].bytes, MakeBlock(18, {{15, 1}, {11, 20}}));

    struct Bad
    {
        const char *line;
        const char *why;
    };
    for (const Bad &bad : {Bad{"send 3=1", "a rule starts with accept or recv"},
                           Bad{"recv x send 3=1", "recv needs an instruction number"},
                           Bad{"accept after -5 drop", "after needs milliseconds"},
                           Bad{"accept send 272=1", "bad offset: 272=1"},
                           Bad{"accept send 3=256", "bad byte: 3=256"},
                           Bad{"accept send 3=hex:abc", "bad hex: 3=hex:abc"},
                           Bad{"accept wave", "the action is send or drop"}}) {
        SCOPED_TRACE(bad.line);
        std::vector<peers::ServerRule> none;
        QString why;
        EXPECT_FALSE(
            peers::ParseServerScript(QStringLiteral("\n") + QLatin1String(bad.line), &none, &why));
        EXPECT_EQ(why, QStringLiteral("line 2: ") + QLatin1String(bad.why));
    }
}

// Runs a peer program and waits for its "listening on 127.0.0.1:<port>" line.
quint16 StartListening(QProcess &p, const QString &program, const QStringList &args)
{
    // The program's first output line must be the listening line. Any other first line, a failed
    // start or no line in time yields 0, which the callers assert against. The port is read after
    // the last colon.
    p.start(program, args);
    if (!p.waitForStarted(kTimeoutMs))
        return 0;
    peers::WaitUntil([&] { return p.canReadLine(); }, kTimeoutMs);
    const QByteArray line = p.readLine().trimmed();
    const qsizetype colon = line.lastIndexOf(':');
    if (!line.startsWith("listening on 127.0.0.1:"))
        return 0;
    return static_cast<quint16>(line.mid(colon + 1).toUInt());
}

void Stop(QProcess &p)
{
    // The program is killed rather than asked to end, so no test waits on the program's own
    // shutdown. Its output can still be read afterwards.
    p.kill();
    p.waitForFinished(kTimeoutMs);
}

TEST(PeerPrograms, ServerRunsAScriptAndNeverPrintsWhatItReceives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString scriptFile = dir.filePath(QStringLiteral("script.txt"));
    QFile f(scriptFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("accept send 3=20 6=4\n");
    f.close();

    QProcess help;
    help.start(QStringLiteral(MORVASK_PEER_SERVER), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(kTimeoutMs));
    EXPECT_EQ(help.exitCode(), 0);
    // The help text carries the script grammar.
    EXPECT_TRUE(help.readAllStandardOutput().contains("recv N [after MS] send BLOCK"));

    QProcess server;
    const quint16 port =
        StartListening(server, QStringLiteral(MORVASK_PEER_SERVER),
                       {QStringLiteral("--script"), scriptFile, QStringLiteral("--accept-login")});
    ASSERT_NE(port, 0);
    Client c;
    ASSERT_TRUE(c.Connect(port));
    EXPECT_EQ(c.Take(272), MakeBlock(20, {{6, 4}}));
    c.Send(Login("player", "Sesame-0815"));
    EXPECT_EQ(peers::InstructionOf(c.Take(272)), 18);
    // Gives the server time to write its log lines before it is killed.
    peers::RunEventsFor(100);
    Stop(server);
    const QByteArray log = server.readAllStandardOutput();
    EXPECT_TRUE(log.contains("instruction 18")) << log.constData();
    // The log names instructions but must not contain the credential sent in the login.
    EXPECT_FALSE(log.contains("Sesame-0815"));
}

TEST(PeerPrograms, EveryProgramExplainsItselfAndTheProxyTakesFaultsByName)
{
    // Each peer program must exit with 0 on --help and print the parser's usage text.
    for (const char *program : {MORVASK_PEER_SERVER, MORVASK_PEER_LOBBY, MORVASK_PEER_SOCKS}) {
        SCOPED_TRACE(program);
        QProcess help;
        help.start(QString::fromLocal8Bit(program), {QStringLiteral("--help")});
        ASSERT_TRUE(help.waitForFinished(kTimeoutMs));
        EXPECT_EQ(help.exitCode(), 0);
        EXPECT_TRUE(help.readAllStandardOutput().contains("Usage:"));
    }
    QProcess proxy;
    const quint16 port = StartListening(
        proxy, QStringLiteral(MORVASK_PEER_SOCKS),
        {QStringLiteral("--user"), QStringLiteral("u"), QStringLiteral("--password"),
         QStringLiteral("Sesame-0815"), QStringLiteral("--fault"), QStringLiteral("auth-fail")});
    ASSERT_NE(port, 0);
    Client c;
    ASSERT_TRUE(c.Connect(port));
    c.Send(Greeting());
    EXPECT_EQ(c.Take(2), Hex("0502"));
    // Under the auth-fail fault even the correct credentials get the failure reply.
    c.Send(AuthRequest("u", "Sesame-0815"));
    EXPECT_EQ(c.Take(2), Hex("0101"));
    peers::RunEventsFor(100);
    Stop(proxy);
    const QByteArray log = proxy.readAllStandardOutput();
    EXPECT_TRUE(log.contains("user/password request")) << log.constData();
    // The proxy's log names the auth request without showing its password.
    EXPECT_FALSE(log.contains("Sesame-0815"));
}

// ---------------------------------------------------------------------------------------------
// SOCKS5 proxy

TEST(Socks5Proxy, RelaysToTheTableServerAndRecordsTheHandshake)
{
    TableServer server;
    ASSERT_TRUE(server.Listen());
    server.SetAcceptLogin(true);
    Socks5Proxy proxy;
    ProxyScript script;
    script.user = "user";
    script.password = "pa55";
    proxy.SetScript(script);
    ASSERT_TRUE(proxy.Listen());

    Client c;
    // The whole path runs here: greeting, auth and connect, then the login goes through the tunnel
    // and the server's reply comes back.
    ASSERT_TRUE(c.Connect(proxy.Port()));
    c.Send(Greeting());
    EXPECT_EQ(c.Take(2), Hex("0502"));
    c.Send(AuthRequest("user", "pa55"));
    EXPECT_EQ(c.Take(2), Hex("0100"));
    c.Send(ConnectRequest(server.Port()));
    // A connect reply with an IPv4 bound address is 10 bytes long, and only its first four are
    // checked.
    const QByteArray reply = c.Take(10);
    EXPECT_EQ(reply.left(4), Hex("05000001"));
    c.Send(Login("player", "secret"));
    EXPECT_EQ(peers::InstructionOf(c.Take(272)), 18);

    // The session records each stage the client sent, the target it asked for, and the bytes
    // relayed after the tunnel came up.
    ASSERT_EQ(proxy.Sessions().size(), 1u);
    const peers::ProxySession &s = *proxy.Sessions()[0];
    EXPECT_EQ(s.greeting, Greeting());
    EXPECT_EQ(s.authRequest, AuthRequest("user", "pa55"));
    EXPECT_EQ(s.connectRequest, ConnectRequest(server.Port()));
    EXPECT_EQ(s.requestedHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.requestedPort, server.Port());
    EXPECT_TRUE(s.tunnelUp);
    EXPECT_EQ(s.relayedToServer, Login("player", "secret"));
    ASSERT_EQ(server.ReceivedWith(18).size(), 1u);

    // A close from the client side shows up in the session's clientClosed.
    c.sock.Close();
    EXPECT_TRUE(peers::WaitUntil([&] { return s.clientClosed; }, kTimeoutMs));
}

TEST(Socks5Proxy, WritesFirstWhenScriptedAndThenGoesOn)
{
    TableServer server;
    ASSERT_TRUE(server.Listen());
    Socks5Proxy proxy;
    ProxyScript script;
    // write-first makes the proxy write a 10-byte reply before the client sends anything. The
    // client then goes on with the usual handshake.
    ASSERT_TRUE(peers::ApplyProxyFault(QStringLiteral("write-first"), &script));
    proxy.SetScript(script);
    ASSERT_TRUE(proxy.Listen());

    Client c;
    ASSERT_TRUE(c.Connect(proxy.Port()));
    EXPECT_EQ(c.Take(10), Hex("05000001 7f000001 0000"));
    c.Send(Greeting());
    // With no credentials in the script, the greeting gets method 0 and no auth step follows.
    EXPECT_EQ(c.Take(2), Hex("0500"));
    c.Send(ConnectRequest(server.Port()));
    EXPECT_EQ(c.Take(10).left(2), Hex("0500"));
    c.Send(Login("player", "secret"));
    ASSERT_TRUE(server.WaitForInstruction(18, kTimeoutMs));
    ASSERT_EQ(proxy.Sessions().size(), 1u);
    // Everything the client wrote before the tunnel stood, the greeting and the connect request,
    // is kept together. The login after it is relayed.
    EXPECT_EQ(proxy.Sessions()[0]->beforeTunnel, Greeting() + ConnectRequest(server.Port()));
    EXPECT_EQ(proxy.Sessions()[0]->relayedToServer, Login("player", "secret"));
}

// What the proxy answers, step by step, under each fault.
struct FaultCase
{
    const char *fault;
    // Also the number of normal exchanges completed before the request that meets the fault.
    int step; // 0 greeting, 1 user/password, 2 connect
    // The expected reply in hex. An empty string means the proxy must stay silent.
    const char *replyHex;
    bool closes; // the proxy ends the connection after the reply
};

// Lets gtest print a case by its fault name instead of its raw bytes.
void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.fault;
}

class ProxyFaults : public ::testing::TestWithParam<FaultCase>
{};

TEST_P(ProxyFaults, AnswersAsScripted)
{
    const FaultCase &fc = GetParam();
    TableServer server;
    ASSERT_TRUE(server.Listen());
    Socks5Proxy proxy;
    ProxyScript script;
    script.user = "u";
    script.password = "p";
    ASSERT_TRUE(peers::ApplyProxyFault(QLatin1String(fc.fault), &script));
    proxy.SetScript(script);
    ASSERT_TRUE(proxy.Listen());
    Client c;
    ASSERT_TRUE(c.Connect(proxy.Port()));

    // The requests in handshake order. The normal replies cover only the first two steps, since
    // every case stops at or before the connect.
    const QByteArray requests[] = {Greeting(), AuthRequest("u", "p"),
                                   ConnectRequest(server.Port())};
    const QByteArray normal[] = {Hex("0502"), Hex("0100")};
    // Steps before the faulted one run normally, so a case at step 2 first completes the greeting
    // and the auth.
    for (int step = 0; step < fc.step; ++step) {
        c.Send(requests[step]);
        ASSERT_EQ(c.Take(2), normal[step]) << "step " << step;
    }
    c.Send(requests[fc.step]);
    const QByteArray expected = Hex(fc.replyHex);
    // For a silent fault, 300 ms of events must bring no bytes.
    if (expected.isEmpty()) {
        peers::RunEventsFor(300);
        EXPECT_TRUE(c.got.isEmpty());
    } else {
        EXPECT_EQ(c.Take(expected.size()), expected);
    }
    if (fc.closes)
        EXPECT_TRUE(peers::WaitUntil([&] { return c.closed; }, kTimeoutMs));
    else
        EXPECT_FALSE(peers::WaitUntil([&] { return c.closed; }, 200));
    ASSERT_EQ(proxy.Sessions().size(), 1u);
    // Whatever the fault, the greeting is recorded.
    EXPECT_EQ(proxy.Sessions()[0]->greeting, Greeting());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProxyFaults,
    ::testing::Values(
        FaultCase{"no-method", 0, "05ff", false}, FaultCase{"auth-fail", 1, "0101", false},
        FaultCase{"auth-v5", 1, "0500", false},
        FaultCase{"connect-refused", 2, "05050001000000000000", false},
        FaultCase{"atyp-domain", 2, "050000030d70726f78792e696e76616c69640438", false},
        FaultCase{"atyp-ipv6", 2,
                  "0500000400000000000000000000000000000001"
                  "0000",
                  false},
        FaultCase{"silent-greeting", 0, "", false}, FaultCase{"silent-connect", 2, "", false},
        FaultCase{"eof-greeting", 0, "", true}, FaultCase{"eof-auth", 1, "", true}),
    [](const ::testing::TestParamInfo<FaultCase> &info) {
        // gtest test names allow only letters, digits and underscores, so "no-method" becomes
        // "no_method".
        std::string name = info.param.fault;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// A late reply is the usual reply, only late: nothing before lateMs, then the reply, and the
// session goes on as the reply says.
TEST(Socks5Proxy, LateFaultsAnswerLate)
{
    TableServer server;
    ASSERT_TRUE(server.Listen());
    // One server serves all four faults. Each fault gets a fresh proxy and client.
    for (const char *fault : {"late-greeting", "late-auth", "late-connect", "unreachable-late"}) {
        SCOPED_TRACE(fault);
        Socks5Proxy proxy;
        ProxyScript script;
        script.user = "u";
        script.password = "p";
        ASSERT_TRUE(peers::ApplyProxyFault(QLatin1String(fault), &script));
        // Sets the delay to 400 ms, so the 150 ms check below falls well inside it.
        script.lateMs = 400;
        proxy.SetScript(script);
        ASSERT_TRUE(proxy.Listen());
        Client c;
        ASSERT_TRUE(c.Connect(proxy.Port()));
        const QByteArray requests[] = {Greeting(), AuthRequest("u", "p"),
                                       ConnectRequest(server.Port())};
        // Maps the stage the fault delays to the index of the request that meets it.
        const int lateStep = script.lateAt == peers::ProxyStage::Greeting ? 0
                             : script.lateAt == peers::ProxyStage::Auth   ? 1
                                                                          : 2;
        // Only unreachable-late answers the connect with a failure. For the other three the
        // connect reply is left empty here, and the tunnel is expected to come up.
        const QByteArray replies[] = {Hex("0502"), Hex("0100"),
                                      QLatin1String(fault) == QLatin1String("unreachable-late")
                                          ? Hex("05040001000000000000")
                                          : QByteArray()};
        for (int step = 0; step < 3; ++step) {
            c.Send(requests[step]);
            if (step == lateStep) {
                peers::RunEventsFor(150); // a timer never fires early
                EXPECT_TRUE(c.got.isEmpty()) << "answered before its time";
            }
            if (step < 2) {
                ASSERT_EQ(c.Take(2), replies[step]) << "step " << step;
            } else if (!replies[2].isEmpty()) {
                EXPECT_EQ(c.Take(replies[2].size()), replies[2]);
            } else {
                // Only the first two bytes of the 10-byte reply are taken. The rest stays in got.
                EXPECT_EQ(c.Take(2), Hex("0500")) << "the tunnel stands";
                EXPECT_TRUE(
                    peers::WaitUntil([&] { return proxy.Sessions()[0]->tunnelUp; }, kTimeoutMs));
            }
        }
    }
}

TEST(Socks5Proxy, NormalRefusalsFollowTheRfcs)
{
    Socks5Proxy proxy;
    ProxyScript script;
    script.user = "u";
    script.password = "p";
    proxy.SetScript(script);
    ASSERT_TRUE(proxy.Listen());
    // No acceptable method: 05 FF and the proxy closes.
    {
        Client c;
        ASSERT_TRUE(c.Connect(proxy.Port()));
        // Offers a single method, 0, which a proxy with credentials does not accept.
        c.Send(Hex("050100"));
        EXPECT_EQ(c.Take(2), Hex("05ff"));
        EXPECT_TRUE(peers::WaitUntil([&] { return c.closed; }, kTimeoutMs));
    }
    // A wrong password: 01 01 and the proxy closes.
    {
        Client c;
        ASSERT_TRUE(c.Connect(proxy.Port()));
        // Greeting and auth go in one write, so the two replies arrive as four bytes: 05 02, then
        // 01 01.
        c.Send(Greeting() + AuthRequest("u", "wrong"));
        EXPECT_EQ(c.Take(4), Hex("05020101"));
        EXPECT_TRUE(peers::WaitUntil([&] { return c.closed; }, kTimeoutMs));
    }
    // A target off the loopback is not relayed to.
    {
        Client c;
        ASSERT_TRUE(c.Connect(proxy.Port()));
        // The target is outside the loopback. The first six bytes are the greeting and auth
        // replies plus the start of the connect refusal.
        c.Send(Greeting() + AuthRequest("u", "p") + ConnectRequest(9000, "0a010203"));
        EXPECT_EQ(c.Take(6), Hex("050201000502"));
        // The request is still recorded as sent, with port 9000 as 23 28.
        EXPECT_EQ(proxy.Sessions().back()->connectRequest, Hex("050100010a0102032328"));
        EXPECT_FALSE(proxy.Sessions().back()->tunnelUp);
    }
}

TEST(Socks5Proxy, SplitsRepliesAndJoinsTheLastToTheServersFirstBytes)
{
    TableServer server;
    ASSERT_TRUE(server.Listen());
    const QByteArray hello = MakeBlock(20, {{6, 8}});
    server.SendOnAccept(hello);

    // Split: each reply comes in single bytes, one arrival each.
    {
        Socks5Proxy proxy;
        ProxyScript script;
        // One byte per write with 100 ms between writes, so the two-byte greeting reply comes as
        // two arrivals.
        script.splitBytes = 1;
        script.splitDelayMs = 100;
        proxy.SetScript(script);
        ASSERT_TRUE(proxy.Listen());
        Client c;
        ASSERT_TRUE(c.Connect(proxy.Port()));
        c.Send(Hex("050100"));
        EXPECT_EQ(c.Take(2), Hex("0500"));
        EXPECT_EQ(c.arrivals.size(), 2u);
        // Cleared so that only the connect reply and what follows are counted.
        c.arrivals.clear();
        c.Send(ConnectRequest(server.Port()));
        EXPECT_EQ(c.Take(10).left(4), Hex("05000001"));
        EXPECT_GE(c.arrivals.size(), 3u); // pieces may meet on a busy machine, not all of them
        // The server's hello follows the connect reply through the tunnel.
        EXPECT_EQ(c.Take(272), hello);
    }
    // Join: the connect reply and the server's first block in one write.
    {
        Socks5Proxy proxy;
        ProxyScript script;
        ASSERT_TRUE(peers::ApplyProxyFault(QStringLiteral("join"), &script));
        proxy.SetScript(script);
        ASSERT_TRUE(proxy.Listen());
        Client c;
        ASSERT_TRUE(c.Connect(proxy.Port()));
        c.Send(Hex("050100"));
        EXPECT_EQ(c.Take(2), Hex("0500"));
        c.arrivals.clear();
        c.Send(ConnectRequest(server.Port()));
        // The 10 bytes of the connect reply plus the 272-byte block.
        const QByteArray both = c.Take(10 + 272);
        EXPECT_EQ(both.mid(10), hello);
        ASSERT_FALSE(c.arrivals.empty());
        // The first arrival after clearing holds both at once.
        EXPECT_EQ(c.arrivals[0].size(), 10 + 272);
    }
}

// ---------------------------------------------------------------------------------------------
// microsocks

TEST(MicroSocks, RelaysWithTheRightCredentialsAndRefusesWrongOnes)
{
    if (peers::MicroSocks::Program().isEmpty())
        GTEST_SKIP() << "microsocks is not installed (scripts/install-deps installs it)";
    TableServer server;
    ASSERT_TRUE(server.Listen());
    server.SetAcceptLogin(true);
    peers::MicroSocks socks;
    ASSERT_TRUE(socks.Start(QStringLiteral("user"), QStringLiteral("pa55")));

    {
        Client c;
        ASSERT_TRUE(c.Connect(socks.Port()));
        c.Send(Greeting());
        EXPECT_EQ(c.Take(2), Hex("0502"));
        c.Send(AuthRequest("user", "pa55"));
        EXPECT_EQ(c.Take(2), Hex("0100"));
        c.Send(ConnectRequest(server.Port()));
        // microsocks answers with an all-zero bound address and port.
        EXPECT_EQ(c.Take(10), Hex("05000001000000000000"));
        c.Send(Login("player", "secret"));
        EXPECT_EQ(peers::InstructionOf(c.Take(272)), 18);
        EXPECT_EQ(server.ReceivedWith(18).size(), 1u);
    }
    // microsocks 1.0.3 answers a wrong password with 01 02 (not allowed) and a request of
    // another version with 01 01, and closes; a greeting without method 2 gets 05 FF.
    struct Wrong
    {
        const char *what;
        QByteArray greeting;
        QByteArray greetingReply;
        QByteArray auth;
        QByteArray authReply;
    };
    QByteArray version5 = AuthRequest("user", "pa55");
    // The auth request with its version byte changed to 5.
    version5[0] = 5;
    for (const Wrong &w : {Wrong{"wrong password", Greeting(), Hex("0502"),
                                 AuthRequest("user", "nope"), Hex("0102")},
                           Wrong{"version 5", Greeting(), Hex("0502"), version5, Hex("0101")},
                           Wrong{"no method 2", Hex("050100"), Hex("05ff"), {}, {}}}) {
        SCOPED_TRACE(w.what);
        Client c;
        ASSERT_TRUE(c.Connect(socks.Port()));
        c.Send(w.greeting);
        EXPECT_EQ(c.Take(2), w.greetingReply);
        if (!w.auth.isEmpty()) {
            c.Send(w.auth);
            EXPECT_EQ(c.Take(2), w.authReply);
        }
        // After each of these refusals microsocks closes the link.
        EXPECT_TRUE(peers::WaitUntil([&] { return c.closed; }, kTimeoutMs));
    }
}

// ---------------------------------------------------------------------------------------------
// Test lobby

class LobbyTest : public ::testing::Test
{
protected:
    // Each test gets its own temporary runtime folder through the environment variable. TearDown
    // removes the variable, so no test sees another test's folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("MORVASK_RUNTIME_DIR", dir_.path().toUtf8());
    }
    void TearDown() override { qunsetenv("MORVASK_RUNTIME_DIR"); }
    QTemporaryDir dir_;
};

TEST_F(LobbyTest, ListensOnlyInAFolderAsPrivateAsTheClientWants)
{
    // A folder the lobby makes is private; one it finds is used as it is, or not at all.
    const QString made = dir_.filePath(QStringLiteral("made/run"));
    TestLobby fresh(made);
    EXPECT_TRUE(fresh.Listen(QStringLiteral("Lobby X")));
    // Returns the permission bits of a path, or 0 if stat fails.
    const auto mode = [](const QString &path) {
        struct stat st
        {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    EXPECT_EQ(mode(made), 0700u);

    const QString loose = dir_.filePath(QStringLiteral("loose"));
    ASSERT_TRUE(QDir().mkdir(loose));
    // A found folder with group access is refused and left as it is: no listen, no change to its
    // mode and no socket file.
    ASSERT_EQ(::chmod(QFile::encodeName(loose).constData(), 0750), 0);
    TestLobby found(loose);
    EXPECT_FALSE(found.Listen(QStringLiteral("Lobby X")));
    EXPECT_EQ(mode(loose), 0750u);
    EXPECT_FALSE(QFileInfo::exists(peers::WindowSocketFile(loose, QStringLiteral("Lobby X"))));
}

TEST_F(LobbyTest, RecordsWhatTheClientPostsAndGoesAway)
{
    // Sends need the lobby in a process of its own (below): the client waits for their answer
    // without running the message loop.
    TestLobby lobby(dir_.path());
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Quon山庄")));
    // The lobby's socket file for a caption is the same path that the platform layer computes from
    // the variable set in SetUp.
    EXPECT_EQ(peers::WindowSocketFile(dir_.path(), QStringLiteral("Quon山庄")),
              platform::WindowSocketPath(QStringLiteral("Quon山庄")));
    ASSERT_TRUE(platform::FindWindowByCaption(QStringLiteral("Quon山庄")));
    ASSERT_TRUE(platform::PostWindowMessage(QStringLiteral("Quon山庄"), 0x16));
    ASSERT_TRUE(platform::PostWindowMessage(QStringLiteral("Quon山庄"), 0x303, 5, 6));
    ASSERT_TRUE(lobby.WaitForMessages(2, kTimeoutMs));
    // Messages are kept in arrival order, each with the message, both parameters, the kind and a
    // time.
    EXPECT_EQ(lobby.Messages()[0].message, 0x16u);
    EXPECT_EQ(lobby.Messages()[1].message, 0x303u);
    EXPECT_EQ(lobby.Messages()[1].wParam, 5u);
    EXPECT_EQ(lobby.Messages()[1].lParam, 6u);
    EXPECT_FALSE(lobby.Messages()[1].send);
    EXPECT_LE(lobby.Messages()[0].atMs, lobby.Messages()[1].atMs);
    EXPECT_EQ(lobby.Count(0x16), 1);

    // After stopping, the caption can no longer be found or posted to. Listening again makes it
    // reachable.
    lobby.StopListening();
    EXPECT_FALSE(platform::FindWindowByCaption(QStringLiteral("Quon山庄")));
    EXPECT_FALSE(platform::PostWindowMessage(QStringLiteral("Quon山庄"), 0x16));
    // Back again: reached afresh.
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Quon山庄")));
    ASSERT_TRUE(platform::PostWindowMessage(QStringLiteral("Quon山庄"), 0x467));
    EXPECT_TRUE(lobby.WaitForMessage(0x467, kTimeoutMs));
}

TEST_F(LobbyTest, PostsAndSendsRequestsToTheClientsWindow)
{
    platform::WindowListener client;
    std::vector<platform::WindowMessage> got;
    client.SetHandler([&](const platform::WindowMessage &m) {
        got.push_back(m);
        // 0x112 is answered with 0 and every other message with 42, so the answers tell the two
        // sends apart.
        return m.message == 0x112 ? 0u : 42u;
    });
    ASSERT_TRUE(client.Listen(QStringLiteral("kelto")));
    TestLobby lobby(dir_.path());
    // WindowExists finds only a caption that a listener holds.
    EXPECT_TRUE(lobby.WindowExists(QStringLiteral("kelto")));
    EXPECT_FALSE(lobby.WindowExists(QStringLiteral("other")));
    for (std::uint32_t m : {0x465u, 0x303u, 0x400u, 0x16u})
        ASSERT_TRUE(lobby.PostToWindow(QStringLiteral("kelto"), m));
    EXPECT_EQ(lobby.SendToWindow(QStringLiteral("kelto"), 0x112, 0xF120),
              std::optional<std::uint32_t>(0));
    EXPECT_EQ(lobby.SendToWindow(QStringLiteral("kelto"), 0x999), std::optional<std::uint32_t>(42));
    // Posts and sends reach the handler in the order they were made: the first four as posts, the
    // last two as sends.
    ASSERT_TRUE(peers::WaitUntil([&] { return got.size() == 6; }, kTimeoutMs));
    const std::uint32_t order[] = {0x465, 0x303, 0x400, 0x16, 0x112, 0x999};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(got[i].message, order[i]) << i;
        EXPECT_EQ(got[i].kind, i < 4 ? platform::FrameKind::Post : platform::FrameKind::Send);
    }
}

TEST_F(LobbyTest, StartsTheClientWithTheWholeLineAsOneArgument)
{
    TestLobby lobby(dir_.path());
    // One line with '$', spaces and non-ASCII text, which must reach the client unchanged as a
    // single argument.
    const QString line = QStringLiteral("player$pw d$127.0.0.1$9000$桌 1$0$$$$$1$Quon山庄$kelto$");
    ASSERT_TRUE(lobby.StartClient(QStringLiteral(MORVASK_ARGS_PROBE), line));
    ASSERT_TRUE(lobby.WaitForClientExit(kTimeoutMs));
    // The probe program exits with 3 and prints its argument count, its argument in hex and a
    // folder. Comparing hex rules out any change of encoding on the way.
    EXPECT_EQ(lobby.Client()->exitCode(), 3);
    const QList<QByteArray> out = lobby.ClientOutput().split('\n');
    ASSERT_GE(out.size(), 3);
    EXPECT_EQ(out[0], "argc 1");
    EXPECT_EQ(out[1], "arg " + line.toUtf8().toHex());
    // The folder it reports equals the test's runtime folder.
    EXPECT_EQ(out[2], "dir " + dir_.path().toUtf8());
}

TEST_F(LobbyTest, LobbyProgramAnswersAnotherProcessAndPostsOnCommand)
{
    platform::WindowListener client;
    std::vector<platform::WindowMessage> got;
    client.SetHandler([&](const platform::WindowMessage &m) {
        got.push_back(m);
        return 0u;
    });
    // This process holds the client caption. The lobby program runs in its own process, so its
    // answers arrive while this process blocks in the send.
    ASSERT_TRUE(client.Listen(QStringLiteral("my table")));

    QProcess lobby;
    // --answer makes a send of 0x112 with wParam 0xF120 return 5. Other sends get the default 0.
    lobby.start(QStringLiteral(MORVASK_PEER_LOBBY),
                {QStringLiteral("--caption"), QStringLiteral("Quon山庄"),
                 QStringLiteral("--client-caption"), QStringLiteral("my table"),
                 QStringLiteral("--runtime-dir"), dir_.path(), QStringLiteral("--answer"),
                 QStringLiteral("0x112:0xF120=5")});
    ASSERT_TRUE(lobby.waitForStarted(kTimeoutMs));
    // The first line, "listening", shows the lobby can be reached.
    ASSERT_TRUE(peers::WaitUntil([&] { return lobby.canReadLine(); }, kTimeoutMs));
    EXPECT_EQ(lobby.readLine().trimmed(), "listening");

    // A send to another process waits for its answer without the message loop.
    EXPECT_EQ(platform::RestoreWindowByCaption(QStringLiteral("Quon山庄")),
              std::optional<std::uint32_t>(5));
    EXPECT_EQ(platform::MinimizeWindowByCaption(QStringLiteral("Quon山庄")),
              std::optional<std::uint32_t>(0));
    ASSERT_TRUE(platform::PostWindowMessage(QStringLiteral("Quon山庄"), 0x303));
    // A command on the lobby's input: it posts 0x465 to the client caption, which lands in this
    // process's handler.
    lobby.write("post 0x465\n");
    ASSERT_TRUE(peers::WaitUntil([&] { return got.size() == 1; }, kTimeoutMs));
    EXPECT_EQ(got[0].message, 0x465u);
    EXPECT_EQ(got[0].kind, platform::FrameKind::Post);

    // quit ends the program normally. It is killed only if it has not ended in time.
    lobby.write("quit\n");
    EXPECT_TRUE(
        peers::WaitUntil([&] { return lobby.state() == QProcess::NotRunning; }, kTimeoutMs));
    if (lobby.state() != QProcess::NotRunning)
        Stop(lobby);
    const QList<QByteArray> lines = lobby.readAllStandardOutput().split('\n');
    std::vector<QByteArray> messages;
    // Only message lines contain " ms\t". The time before the first tab varies, so only the rest
    // of the line is compared.
    for (const QByteArray &l : lines)
        if (l.contains(" ms\t"))
            messages.push_back(l.mid(l.indexOf('\t') + 1));
    ASSERT_EQ(messages.size(), 3u);
    // Parameters are logged in decimal, so 0xF120 shows as 61728. Only messages the lobby received
    // are logged, so its own post of 0x465 does not appear.
    EXPECT_EQ(messages[0], "send\t0x112\t61728\t0");
    EXPECT_EQ(messages[1], "send\t0x112\t61472\t0");
    EXPECT_EQ(messages[2], "post\t0x303\t0\t0");
}

TEST_F(LobbyTest, KilledLobbyLeavesAFileThatDoesNotBlockTheNextListener)
{
    QProcess lobby;
    lobby.start(QStringLiteral(MORVASK_PEER_LOBBY),
                {QStringLiteral("--caption"), QStringLiteral("kelto"),
                 QStringLiteral("--runtime-dir"), dir_.path()});
    ASSERT_TRUE(lobby.waitForStarted(kTimeoutMs));
    ASSERT_TRUE(peers::WaitUntil([&] { return lobby.canReadLine(); }, kTimeoutMs));
    ASSERT_TRUE(platform::FindWindowByCaption(QStringLiteral("kelto")));
    platform::WindowListener mine;
    // While the lobby lives, no one else can take the caption.
    EXPECT_FALSE(mine.Listen(QStringLiteral("kelto"))); // it is alive

    Stop(lobby); // killed: no chance to remove its socket file
    // The socket file is still there after the kill.
    ASSERT_TRUE(QFileInfo::exists(platform::WindowSocketPath(QStringLiteral("kelto"))));
    // A file with no listener behind it does not count as a window.
    EXPECT_FALSE(platform::FindWindowByCaption(QStringLiteral("kelto")));
    // A new listener takes over the leftover file.
    ASSERT_TRUE(mine.Listen(QStringLiteral("kelto")));
    EXPECT_TRUE(platform::FindWindowByCaption(QStringLiteral("kelto")));
}

TEST_F(LobbyTest, HungLobbyLeavesTheClientsSendBounded)
{
    TestLobby lobby(dir_.path());
    // The lobby records sends but never answers them.
    lobby.SetAnswerSends(false);
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Quon山庄")));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(
        platform::SendWindowMessage(QStringLiteral("Quon山庄"), 0x112, 0xF120, 0, 300).has_value());
    EXPECT_LT(timer.elapsed(), 3000) << "the 300 ms bound ends the send";
    ASSERT_TRUE(lobby.WaitForMessages(1, kTimeoutMs));
    // The unanswered message is still recorded, and as a send.
    EXPECT_TRUE(lobby.Messages()[0].send);
}

} // namespace
