// Logging in, seen from the table server and the lobby: the login block byte for byte, the
// lobby's messages around it, the keep-alive after the login reply, and a refused login.
#include "client_run.h"

#include "blocks.h"
#include "table_server.h"
#include "test_lobby.h"
#include "wait.h"

#include <QByteArray>
#include <QFile>
#include <QLatin1Char>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace app_test {
namespace {

struct LoginCase
{
    const char *name;
    QString account;
    QString credential;
};

void PrintTo(const LoginCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoginBlockTest : public AppTest, public testing::WithParamInterface<LoginCase>
{};

TEST_P(LoginBlockTest, ExactBytesThenAcceptedLogin)
{
    const LoginCase &c = GetParam();
    secrets << c.credential;
    server.SetAcceptLogin(true);
    PlayerLine line;
    line.account = c.account;
    line.credential = c.credential;
    line.serverPort = server.Port();
    StartClient(line.Text());

    ASSERT_TRUE(server.WaitForInstruction(18, 10000));
    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("连接服务器成功！")), 5000));

    // The first block of the connection: 18, the account from 16, the credential from 32,
    // zeros everywhere else.
    const peers::ReceivedBlock &login = server.Received().front();
    EXPECT_EQ(login.connection, 1);
    QByteArray expected = peers::MakeBlock(18);
    peers::PutBytes(expected, 16, c.account.toLatin1());
    peers::PutBytes(expected, 32, c.credential.toLatin1());
    ASSERT_EQ(login.bytes.size(), peers::kBlockSize);
    for (int i = 0; i < peers::kBlockSize; ++i)
        EXPECT_EQ(quint8(login.bytes[i]), quint8(expected[i])) << "byte " << i;
    EXPECT_EQ(server.ReceivedWith(18).size(), 1u);

    // Connecting (22) and the login sent (771) before the reply, 771 again on the accepted
    // login; the lobby was minimised when the window showed.
    EXPECT_TRUE(WaitForPost(kLoginSent, 2, 2000));
    const std::vector<std::uint32_t> posts = Posts();
    ASSERT_GE(posts.size(), 3u);
    EXPECT_EQ(posts[0], kConnect);
    EXPECT_EQ(posts[1], kLoginSent);
    EXPECT_EQ(posts[2], kLoginSent);
    EXPECT_EQ(PostCount(kLoginSent), 2);
    EXPECT_GE(SysCommandCount(kScMinimize), 1);

    // The message lines: connecting, then the login and the welcome line (written just after
    // the lobby hears of the login).
    EXPECT_TRUE(peers::WaitUntil(
        [&] { return !Trace().filter(QStringLiteral("sysmsg\t1\t欢迎进入")).isEmpty(); }, 2000));
    const QStringList trace = Trace();
    const qsizetype connecting = trace.indexOf(SysMsg(0, QStringLiteral("正在连接服务器...")));
    const qsizetype accepted = trace.indexOf(SysMsg(0, QStringLiteral("连接服务器成功！")));
    ASSERT_GE(connecting, 0);
    EXPECT_LT(connecting, accepted);
    EXPECT_FALSE(trace.filter(QStringLiteral("sysmsg\t1\t欢迎进入")).isEmpty());
    EXPECT_TRUE(ClientRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LoginBlockTest,
    testing::Values(LoginCase{"short", QStringLiteral("alice"),
                              kCredential + QStringLiteral(" #%&'\"<>~")},
                    // Both fields fill their whole room: 16 bytes of account, 228 of credential.
                    LoginCase{"full_length", QStringLiteral("abcdefghijklmnop"),
                              kCredential + QString(228 - kCredential.size(), QLatin1Char('x'))}),
    [](const testing::TestParamInfo<LoginCase> &info) { return std::string(info.param.name); });

using KeepAliveTest = AppTest;

TEST_F(KeepAliveTest, EveryFiveSecondsFromTheLoginReply)
{
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text());
    ASSERT_TRUE(server.WaitForInstruction(18, 10000));

    // No keep-alive while the login waits for its reply.
    peers::RunEventsFor(2000);
    EXPECT_TRUE(server.ReceivedWith(24).empty());

    ASSERT_TRUE(server.Send(peers::LoginReply()));
    const qint64 replyAt = server.ElapsedMs();
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(24).size() >= 2; }, 14000));

    const std::vector<peers::ReceivedBlock> keepAlives = server.ReceivedWith(24);
    // The local seat bit is 0 until a player information names the seat.
    for (const peers::ReceivedBlock &b : keepAlives)
        EXPECT_EQ(b.bytes, peers::MakeBlock(24));
    // A 5 s timer (a coarse one may fire 5 % early or late), then up to one scheduler tick
    // until the block goes out.
    const qint64 first = keepAlives[0].atMs - replyAt;
    const qint64 interval = keepAlives[1].atMs - keepAlives[0].atMs;
    EXPECT_GE(first, 4700);
    EXPECT_LE(first, 6000);
    EXPECT_GE(interval, 4600);
    EXPECT_LE(interval, 5600);
    EXPECT_EQ(keepAlives[1].connection, 1);
}

using ProcessListingTest = AppTest;

TEST_F(ProcessListingTest, ShowsNoSecretOfTheLineOnceItIsRead)
{
    PlayerLine line;
    line.serverPort = server.Port();
    line.proxyUser = QStringLiteral("someone");
    line.proxyPassword = kProxyPassword;
    StartClient(line.Text());
    ASSERT_TRUE(server.WaitForInstruction(18, 10000));

    // What ps and every other local user see of the running client.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(lobby.Client()->processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray shown = cmdline.readAll();
    EXPECT_TRUE(shown.contains("morvask")) << "the program's name stays";
    for (const QString &secret : secrets)
        EXPECT_FALSE(shown.contains(secret.toLatin1())) << secret.toStdString();
    EXPECT_TRUE(ClientRunning());
}

struct RefusalCase
{
    const char *name;
    int result;
    QString reason;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoginRefusedTest : public AppTest, public testing::WithParamInterface<RefusalCase>
{};

TEST_P(LoginRefusedTest, RestoresTheLobbyAndEnds)
{
    const RefusalCase &c = GetParam();
    server.SendOnInstruction(18, peers::LoginReply(20, {}, c.result));
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text());

    ASSERT_TRUE(WaitForClientExit(10000));
    EXPECT_EQ(lobby.Client()->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lobby.Client()->exitCode(), 1);

    const QStringList trace = Trace();
    const qsizetype reason = trace.indexOf(SysMsg(0, c.reason));
    ASSERT_GE(reason, 0);
    EXPECT_EQ(trace.value(reason + 1), MsgBox(QStringLiteral("Morvask"), c.reason));
    EXPECT_EQ(trace.last(), QStringLiteral("end\tlogin refused"));
    EXPECT_EQ(TraceCount(SysMsg(0, QStringLiteral("连接服务器成功！"))), 0);

    // The lobby hears 22 after the refusal (after the login's 771), and is restored last.
    const std::vector<std::uint32_t> posts = Posts();
    ASSERT_GE(posts.size(), 3u);
    EXPECT_EQ(posts[posts.size() - 2], kLoginSent);
    EXPECT_EQ(posts.back(), kConnect);
    EXPECT_EQ(PostCount(kLoginSent), 1);
    const peers::LobbyMessage &last = lobby.Messages().back();
    EXPECT_TRUE(last.send);
    EXPECT_EQ(last.message, kSysCommand);
    EXPECT_EQ(last.wParam, kScRestore);
    // Nothing else went to the server.
    EXPECT_EQ(server.Received().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Results, LoginRefusedTest,
    testing::Values(RefusalCase{"start_failed", 2,
                                QStringLiteral("启动游戏失败，请重新在大厅就座后进入游戏！")},
                    RefusalCase{"verification_failed", 0,
                                QStringLiteral("验证错误，请重新在大厅就座后进入游戏！")},
                    RefusalCase{"other_value", 3,
                                QStringLiteral("验证错误，请重新在大厅就座后进入游戏！")}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// A window that cannot listen for the lobby refuses to run on. Its refusal box waits for the
// player's OK (with the trace off, as for a player); the window listens before it connects, so
// no connection reaches the server, neither before the box nor behind it.
using ListenRefusalTest = AppTest;

TEST_F(ListenRefusalTest, NothingReachesTheServerWhileTheRefusalWaits)
{
    peers::TestLobby other(runtimeDir);
    ASSERT_TRUE(other.Listen(kTableCaption));
    server.SetAcceptLogin(true);
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text(), {{QStringLiteral("MORVASK_TRACE"), QString()}});
    // The client's look whether its caption is taken.
    ASSERT_TRUE(peers::WaitUntil([&] { return other.ConnectionsAccepted() > 0; }, 30000));
    peers::RunEventsFor(1000);
    EXPECT_EQ(server.ConnectionsAccepted(), 0);
    EXPECT_TRUE(server.Received().empty());
    EXPECT_TRUE(ClientRunning()) << "the box waits for its OK";
}

} // namespace
} // namespace app_test
