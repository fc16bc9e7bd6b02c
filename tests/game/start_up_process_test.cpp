// The start-up of the real program, run as a process: the refusals that end it (a second copy,
// no command line, values that cannot be sent), and the connection, captions and window
// procedure that a player's or a spectator's line gives, against the test lobby, the scripted
// table server and the scripted SOCKS5 proxy.
#include "client_process.h"

#include "blocks.h"
#include "socks5_proxy.h"
#include "table_server.h"
#include "test_lobby.h"
#include "wait.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using table_test::ClientProcess;
using table_test::TraceLine;

// Path of the client program built for these tests.
const QString kClient = QStringLiteral(MORVASK_CLIENT);
// The system-command message number and its minimise and restore parameters. The test lobby's
// records are compared with them, and the test sends them to the table window.
constexpr std::uint32_t kSysCommand = 0x0112;
constexpr std::uint32_t kRestore = 0xF120;
constexpr std::uint32_t kMinimize = 0xF020;
// The lobby caption the client looks for when field 11 of the line is 0, and for a spectator's
// line.
const QString kBuiltInLobby = QStringLiteral("Quon山庄");

// Trace line of system-message row 0 showing the connecting text. Its absence shows that no
// connection was started.
QString Connecting()
{
    return TraceLine({"sysmsg", "0", QStringLiteral("正在连接服务器...")});
}

// Trace line of a message box with the warning title and the given text.
QString WarningBox(const QString &text)
{
    return TraceLine({"msgbox", QStringLiteral("警告"), text});
}

// Index of an exact trace line, or -1 when it is absent. So EXPECT_LT(IndexOf(...), 0) asserts
// that a line never appeared.
int IndexOf(const QStringList &trace, const QString &line)
{
    return int(trace.indexOf(line));
}

// True when any system command the lobby received by send, not by post, carried the minimise
// parameter.
bool MinimiseSent(const peers::TestLobby &lobby)
{
    for (const peers::LobbyMessage &m : lobby.MessagesNumbered(kSysCommand)) {
        if (m.send && m.wParam == kMinimize)
            return true;
    }
    return false;
}

TEST(StartUpProcess, EmptyCommandLineIsRefused)
{
    // An empty line and a line of blanks both count as no command line. Each one gets the box,
    // then the end entry, and exit code 2.
    for (const QString &line : {QString(), QStringLiteral("   ")}) {
        ClientProcess client(kClient);
        ASSERT_TRUE(client.Run(line));
        EXPECT_EQ(client.ExitCode(), 2);
        const QStringList trace = client.Trace();
        const int box = IndexOf(trace, WarningBox(QStringLiteral("本游戏需从游戏大厅中启动！")));
        ASSERT_GE(box, 0) << trace.join('\n').toStdString();
        EXPECT_EQ(trace.value(box + 1), QStringLiteral("end\tno command line"));
        // The sound started before the line was read; nothing of the connection happened.
        EXPECT_GE(IndexOf(trace, QStringLiteral("sound\tinit\t\t")), 0);
        EXPECT_LT(IndexOf(trace, QStringLiteral("sound\tinit\t\t")), box);
        EXPECT_LT(IndexOf(trace, Connecting()), 0);
        EXPECT_TRUE(trace.filter(QStringLiteral("window\t")).isEmpty());
        EXPECT_TRUE(trace.filter(QStringLiteral("lobby\t")).isEmpty());
    }
}

TEST(StartUpProcess, SecondCopyIsRefusedAndTheFirstRunsOn)
{
    // Mode 3 makes no connection; the own caption with no lobby caption needs no lobby.
    const QString line = QStringLiteral("a$b$127.0.0.1$$t$3$$$$$1$$First$");
    // The first copy runs in mode 3 and stays running until it is killed.
    ClientProcess first(kClient);
    first.Start(line);
    ASSERT_TRUE(first.WaitForTrace(QStringLiteral("window\tnormal"), 10000))
        << first.Trace().join('\n').toStdString();

    // The second copy shares the first's runtime folder, which is how it finds the first copy.
    ClientProcess second(kClient, first.RuntimeDir());
    ASSERT_TRUE(second.Run(QStringLiteral("a$b$127.0.0.1$$t$3$$$$$1$$Second$")));
    const QStringList trace = second.Trace();
    // The refusal box and the end entry are the whole trace: the second copy does nothing else.
    ASSERT_EQ(trace.size(), 2) << trace.join('\n').toStdString();
    EXPECT_EQ(trace[0], WarningBox(QStringLiteral("Morvask已经运行！")));
    EXPECT_EQ(trace[1], QStringLiteral("end\talready running"));

    // After 300 ms the first copy has still not exited.
    EXPECT_FALSE(first.WaitForExit(300));
    // The first still answers on its window.
    peers::TestLobby lobby(first.RuntimeDir());
    EXPECT_TRUE(lobby.WindowExists(QStringLiteral("First")));
}

struct BadLine
{
    const char *name;
    QString fields; // the line with %1 for the table server's port and %2 for the proxy's
    QString refusal;
    QString why; // on standard error, after "morvask: the command line cannot be used: "
};

void PrintTo(const BadLine &c, std::ostream *os)
{
    *os << c.name;
}

class BadCommandLineTest : public testing::TestWithParam<BadLine>
{};

TEST_P(BadCommandLineTest, RefusedBeforeAnythingIsSent)
{
    const BadLine &c = GetParam();
    peers::TableServer server;
    ASSERT_TRUE(server.Listen());
    // A plain table server stands in for the proxy here, only so that any connection attempt can
    // be counted.
    peers::TableServer proxy; // counts connections only
    ASSERT_TRUE(proxy.Listen());
    QTemporaryDir folder;
    peers::TestLobby lobby(folder.path());
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Lobby X")));

    ClientProcess client(kClient, folder.path());
    // Qt's own warnings are silenced: standard error holds the program's line alone.
    ASSERT_TRUE(client.Run(c.fields.arg(server.Port()).arg(proxy.Port()),
                           {{QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false")}}));
    const QStringList trace = client.Trace();
    const int box = IndexOf(trace, WarningBox(c.refusal));
    ASSERT_GE(box, 0) << trace.join('\n').toStdString();
    EXPECT_EQ(trace.value(box + 1), QStringLiteral("end\tbad command line"));
    EXPECT_EQ(client.ExitCode(), 2);
    EXPECT_EQ(QString::fromLocal8Bit(client.ErrorOutput()),
              QStringLiteral("morvask: the command line cannot be used: ") + c.why + '\n');
    EXPECT_LT(IndexOf(trace, Connecting()), 0);
    // The credential text must never appear in the trace or on standard error.
    EXPECT_FALSE(trace.join('\n').contains(QStringLiteral("S3cr3t")));
    EXPECT_FALSE(client.ErrorOutput().contains("S3cr3t"));
    // Allows 200 ms for a late connection or lobby message before checking that there was none.
    peers::RunEventsFor(200);
    EXPECT_EQ(server.ConnectionsAccepted(), 0);
    EXPECT_EQ(proxy.ConnectionsAccepted(), 0);
    EXPECT_TRUE(lobby.Messages().empty());
}

// A mode-5 line through a proxy at 127.0.0.1. Proxy fills %3 to %6 with replace, leaving %1 and %2
// for the test's arg calls, which always fill the lowest-numbered marker first.
const QString kProxyLine = QStringLiteral("acc$S3cr3t$%3$%4$t$5$127.0.0.1$%2$%5$%6$1$Lobby X$T$");

QString Proxy(const QString &server, const QString &serverPort, const QString &user,
              const QString &pass)
{
    QString line = kProxyLine;
    return line.replace(QLatin1String("%3"), server)
        .replace(QLatin1String("%4"), serverPort)
        .replace(QLatin1String("%5"), user)
        .replace(QLatin1String("%6"), pass);
}

// The same reason applies to a port of 0 and to one of 65536.
const QString kPortWhy =
    QStringLiteral("the table server port (field 4) is not a number from 1 to 65535");

// Each long value is one past its limit. Seventeen letters exceed the 16-byte account limit. Six
// letters plus 223 make 229 against 228. Both proxy values reach 256 against 255. The lambda names
// each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLineTest,
    testing::Values(
        BadLine{"account_too_long", QString(17, 'a') + "$S3cr3t$127.0.0.1$%1$t$0$$$$$1$Lobby X$T$",
                QStringLiteral("帐号超过16个字节，无法登录！"),
                QStringLiteral("the account name (field 1) is longer than 16 bytes")},
        BadLine{
            "chinese_account", "张三$S3cr3t$127.0.0.1$%1$t$0$$$$$1$Lobby X$T$",
            QStringLiteral("帐号只能使用单字节字符，无法登录！"),
            QStringLiteral("the account name (field 1) has characters that are not single-byte")},
        BadLine{"credential_too_long",
                "acc$S3cr3t" + QString(223, 'x') + "$127.0.0.1$%1$t$0$$$$$1$Lobby X$T$",
                QStringLiteral("登录密码超过228个字节，无法登录！"),
                QStringLiteral("the credential (field 2) is longer than 228 bytes")},
        BadLine{"chinese_credential", "acc$S3cr3t密码$127.0.0.1$%1$t$0$$$$$1$Lobby X$T$",
                QStringLiteral("登录密码只能使用单字节字符，无法登录！"),
                QStringLiteral("the credential (field 2) has characters that are not single-byte")},
        BadLine{"port_zero", "acc$S3cr3t$127.0.0.1$0$t$0$$$$$1$Lobby X$T$",
                QStringLiteral("服务器端口错误（应为1至65535），无法连接服务器！"), kPortWhy},
        BadLine{"port_too_large", "acc$S3cr3t$127.0.0.1$65536$t$0$$$$$1$Lobby X$T$",
                QStringLiteral("服务器端口错误（应为1至65535），无法连接服务器！"), kPortWhy},
        BadLine{"proxy_server_not_dotted", Proxy("localhost", "%1", "u", "p"),
                QStringLiteral("服务器地址错误（应为四段0至255的数字），无法通过代理连接！"),
                QStringLiteral("the table server address (field 3) is not a dotted IPv4 address, "
                               "which the SOCKS5 proxy needs")},
        BadLine{"proxy_user_too_long", Proxy("127.0.0.1", "%1", QString(256, 'u'), "p"),
                QStringLiteral("代理用户名超过255个字节，无法连接代理服务器！"),
                QStringLiteral("the proxy user name (field 9) is longer than 255 bytes")},
        BadLine{"proxy_password_too_long",
                Proxy("127.0.0.1", "%1", "u", "S3cr3t" + QString(250, 'p')),
                QStringLiteral("代理密码超过255个字节，无法连接代理服务器！"),
                QStringLiteral("the proxy password (field 10) is longer than 255 bytes")},
        BadLine{"proxy_chinese_password", Proxy("127.0.0.1", "%1", "u", "S3cr3t口令"),
                QStringLiteral("代理密码只能使用单字节字符，无法连接代理服务器！"),
                QStringLiteral("the proxy password (field 10) has characters that are not "
                               "single-byte")}),
    [](const testing::TestParamInfo<BadLine> &info) { return std::string(info.param.name); });

// A lobby in a folder of its own, a table server that accepts the login, and the client started
// by the lobby with its trace on.
class StartedByLobby : public testing::Test
{
protected:
    // The server accepts the login, so the client goes on past it.
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        server.SetAcceptLogin(true);
    }

    void Start(const QString &line)
    {
        // The lobby starts the client with the environment of client, whose Trace() the tests then
        // read.
        ASSERT_TRUE(lobby.StartClient(kClient, line, client.Environment()));
    }

    // Waits up to ten seconds for instruction 18 and returns the bytes of the first such block. It
    // returns an empty array when none came.
    QByteArray LoginBlock()
    {
        EXPECT_TRUE(server.WaitForInstruction(18, 10000))
            << client.Trace().join('\n').toStdString();
        const std::vector<peers::ReceivedBlock> logins = server.ReceivedWith(18);
        return logins.empty() ? QByteArray() : logins.front().bytes;
    }

    // Kills the client the lobby started, so no copy outlives the test.
    void TearDown() override { lobby.KillClient(); }

    // Members are initialised in the order they are declared, so folder must come before lobby and
    // client, which take its path.
    QTemporaryDir folder;
    peers::TestLobby lobby{folder.path()};
    peers::TableServer server;
    ClientProcess client{kClient, folder.path()};
};

TEST_F(StartedByLobby, PlayerLineWithOwnCaptionConnectsDirectly)
{
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Lobby X")));
    Start(QStringLiteral("alice$S3cr3t$127.0.0.1$%1$一号桌$0$$$$$1$Lobby X$Table A$")
              .arg(server.Port()));

    const QByteArray login = LoginBlock();
    ASSERT_EQ(login.size(), peers::kBlockSize);
    // The account sits at byte 16 of the login block and the credential at byte 32, each ending
    // with a zero byte.
    EXPECT_EQ(login.mid(16, 6), QByteArray("alice\0", 6));
    EXPECT_EQ(login.mid(32, 7), QByteArray("S3cr3t\0", 7));

    // Shown: the lobby, found by field 12, was minimised; the window listens under field 13.
    EXPECT_TRUE(peers::WaitUntil([&] { return MinimiseSent(lobby); }, 5000));
    EXPECT_TRUE(lobby.WindowExists(QStringLiteral("Table A")));
    // The caption used when field 11 is 0, as in the next test, is not taken.
    EXPECT_FALSE(lobby.WindowExists(QStringLiteral("kelto")));

    const QStringList trace = client.Trace();
    const int connecting = IndexOf(trace, Connecting());
    ASSERT_GE(connecting, 0);
    // The volume is set before connecting starts, and the window shows after it. The credential
    // never reaches the trace.
    EXPECT_LT(IndexOf(trace, QStringLiteral("sound\tvolume\t\t3000")), connecting);
    EXPECT_GT(IndexOf(trace, QStringLiteral("window\tnormal")), connecting);
    EXPECT_FALSE(trace.join('\n').contains(QStringLiteral("S3cr3t")));
}

TEST_F(StartedByLobby, SystemCommandsMinimiseAndRestoreTheWindow)
{
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Lobby X")));
    Start(QStringLiteral("alice$pw$127.0.0.1$%1$t$0$$$$$1$Lobby X$Table A$").arg(server.Port()));
    ASSERT_TRUE(client.WaitForTrace(QStringLiteral("window\tnormal"), 10000));
    ASSERT_TRUE(
        peers::WaitUntil([&] { return lobby.WindowExists(QStringLiteral("Table A")); }, 5000));
    ASSERT_TRUE(peers::WaitUntil([&] { return MinimiseSent(lobby); }, 5000));
    // Clears the start-up minimise, so only what follows the commands is checked.
    lobby.ClearMessages();

    // A minimise command minimises the table but does not minimise the lobby again.
    EXPECT_EQ(lobby.SendToWindow(QStringLiteral("Table A"), kSysCommand, kMinimize), 0u);
    EXPECT_TRUE(client.WaitForTrace(QStringLiteral("window\tminimized"), 5000));
    EXPECT_FALSE(MinimiseSent(lobby));

    // Restoring the table minimises the lobby again.
    EXPECT_EQ(lobby.SendToWindow(QStringLiteral("Table A"), kSysCommand, kRestore), 0u);
    EXPECT_TRUE(peers::WaitUntil([&] { return MinimiseSent(lobby); }, 5000));
    // One normal entry comes from start-up and one from the restore.
    EXPECT_EQ(client.Trace().filter(QStringLiteral("window\tnormal")).size(), 2);
}

TEST_F(StartedByLobby, CaptionSwitchOffFindsTheBuiltInLobby)
{
    ASSERT_TRUE(lobby.Listen(kBuiltInLobby));
    // A second lobby under the named caption receives nothing, because the switch is 0.
    peers::TestLobby named(folder.path());
    ASSERT_TRUE(named.Listen(QStringLiteral("Lobby X")));
    // Field 11 is 0. The client looks for the built-in caption instead of field 12, minimises that
    // lobby and listens as "kelto" instead of field 13.
    Start(QStringLiteral("alice$pw$127.0.0.1$%1$t$0$$$$$0$Lobby X$Table A$").arg(server.Port()));

    EXPECT_FALSE(LoginBlock().isEmpty());
    EXPECT_TRUE(peers::WaitUntil([&] { return MinimiseSent(lobby); }, 5000));
    EXPECT_TRUE(lobby.WindowExists(QStringLiteral("kelto")));
    EXPECT_FALSE(lobby.WindowExists(QStringLiteral("Table A")));
    EXPECT_TRUE(named.Messages().empty());
}

TEST_F(StartedByLobby, SpectatorLineConnectsDirectlyAndFindsTheBuiltInLobby)
{
    ASSERT_TRUE(lobby.Listen(kBuiltInLobby));
    // A spectator's line of six fields still logs in and minimises the lobby with the built-in
    // caption.
    Start(QStringLiteral("bob$pw$127.0.0.1$%1$看桌$3").arg(server.Port()));

    const QByteArray login = LoginBlock();
    EXPECT_EQ(login.mid(16, 4), QByteArray("bob\0", 4));
    EXPECT_TRUE(peers::WaitUntil([&] { return MinimiseSent(lobby); }, 5000));
    EXPECT_TRUE(lobby.WindowExists(QStringLiteral("kelto")));
}

TEST_F(StartedByLobby, OtherConnectionModeStaysAtConnecting)
{
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Lobby X")));
    // Mode 3 shows the connecting line and the window, but in 500 ms the server accepts no
    // connection.
    Start(QStringLiteral("alice$pw$127.0.0.1$%1$t$3$$$$$1$Lobby X$Table A$").arg(server.Port()));
    ASSERT_TRUE(client.WaitForTrace(QStringLiteral("window\tnormal"), 10000));
    EXPECT_TRUE(client.Trace().contains(Connecting()));
    peers::RunEventsFor(500);
    EXPECT_EQ(server.ConnectionsAccepted(), 0);
    EXPECT_TRUE(lobby.WindowExists(QStringLiteral("Table A")));
}

TEST_F(StartedByLobby, ProxyLineConnectsThroughTheProxyBeforeTheWindowShows)
{
    peers::Socks5Proxy proxy;
    // The proxy's script expects this user name and password before it will connect onward.
    peers::ProxyScript script;
    script.user = "puser";
    script.password = "Pr0xyS3cr3t";
    proxy.SetScript(script);
    ASSERT_TRUE(proxy.Listen());
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Lobby X")));
    Start(QStringLiteral("alice$pw$127.0.0.1$%1$t$5$127.0.0.1$%2$puser$Pr0xyS3cr3t$1$Lobby X$T$")
              .arg(server.Port())
              .arg(proxy.Port()));

    const QByteArray login = LoginBlock();
    EXPECT_EQ(login.mid(16, 6), QByteArray("alice\0", 6));
    ASSERT_FALSE(proxy.Sessions().empty());
    // The proxy was asked for the table server's port, so the login block came through it. The
    // proxy password never reaches the trace.
    EXPECT_EQ(proxy.Sessions().front()->requestedPort, server.Port());
    EXPECT_TRUE(peers::WaitUntil([&] { return MinimiseSent(lobby); }, 5000));
    EXPECT_FALSE(client.Trace().join('\n').contains(QStringLiteral("Pr0xyS3cr3t")));
}

} // namespace
