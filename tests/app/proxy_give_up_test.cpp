// A lost link through a SOCKS5 proxy that does not help: one whose port takes no connection (every
// connect hangs until the client's 10 s bound) and one that answers the greeting 5 s late while
// the server stays away. The reconnection's 3 s ticks count whatever the proxy does: the give-up
// comes at the 22nd tick, about 66 s after the drop, after at most 21 attempts, and no box holds
// the player meanwhile. About 75 s each; ctest runs them side by side.
#include "client_run.h"
#include "client_texts.h"

#include "never_accepting.h"
#include "socks5_proxy.h"
#include "wait.h"

#include <QHostAddress>
#include <QString>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace app_test {
namespace {

const QString kAttemptLine = SysMsg(0, kReconnectingText);
const QString kGreetingFailedLine = SysMsg(0, QStringLiteral("请求代理失败！"));
const QString kConnectFailedLine = SysMsg(0, QStringLiteral("通过代理连接主站失败！"));
const QString kGiveUpNoticeLine =
    TraceLine({QStringLiteral("notice"), QStringLiteral("网络已断开,请退出大厅重新登陆游戏")});

class ProxyGiveUpTest : public AppTest
{
protected:
    // The client logs in through the scripted proxy (no authentication).
    void LogInThroughTheProxy()
    {
        server.SetAcceptLogin(true);
        ASSERT_TRUE(proxy.Listen());
        PlayerLine line;
        line.serverPort = server.Port();
        line.mode = 5;
        line.proxyHost = QStringLiteral("127.0.0.1");
        line.proxyPort = proxy.Port();
        StartClient(line.Text());
        ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 15000));
    }

    // Drops the link with the server staying away; returns the time from the drop to the give-up
    // notice (-1: none within 90 s, as when attempts wait out their bounds one after another).
    qint64 DropAndWaitForTheGiveUp()
    {
        EXPECT_TRUE(server.SetRefusing(true));
        const qint64 droppedAt = server.ElapsedMs();
        server.DropLink();
        if (!WaitForTrace(kGiveUpNoticeLine, 90000))
            return -1;
        return server.ElapsedMs() - droppedAt;
    }

    // The designed give-up: 22 ticks of 3 s; the upper bound leaves a loaded machine 19 s.
    static void ExpectGiveUpAtTheTwentySecondTick(qint64 gaveUpAfter)
    {
        ASSERT_GE(gaveUpAfter, 0) << "no give-up within 90 s of the drop";
        EXPECT_GE(gaveUpAfter, 60000);
        EXPECT_LE(gaveUpAfter, 85000);
    }

    int MsgBoxCount() const { return int(Trace().filter(QStringLiteral("msgbox\t")).size()); }

    peers::Socks5Proxy proxy;
};

TEST_F(ProxyGiveUpTest, AProxyThatTakesNoConnectionHoldsNoTick)
{
    LogInThroughTheProxy();
    const quint16 port = proxy.Port();
    proxy.StopListening();
    NeverAccepting never(port);
    ASSERT_EQ(never.Port(), port);
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    if (peers::WaitUntil([&] { return probe.state() == QAbstractSocket::ConnectedState; }, 500))
        GTEST_SKIP() << "this system takes connections into a full accept queue";
    probe.abort();

    ExpectGiveUpAtTheTwentySecondTick(DropAndWaitForTheGiveUp());
    // Each attempt hangs for 10 s and is counted by the ticks it spans: a new one starts only
    // once the last one has failed, and each failure is said in the status line.
    const int attempts = TraceCount(kAttemptLine);
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 21);
    EXPECT_GE(TraceCount(kGreetingFailedLine), attempts - 1);
    EXPECT_EQ(proxy.Sessions().size(), 1u) << "only the login's connection reached the proxy";
    EXPECT_EQ(MsgBoxCount(), 0);
    EXPECT_TRUE(ClientRunning());
}

TEST_F(ProxyGiveUpTest, AProxyThatAnswersTheGreetingLateHoldsNoTick)
{
    LogInThroughTheProxy();
    peers::ProxyScript late;
    late.lateAt = peers::ProxyStage::Greeting;
    late.lateMs = 5000;
    proxy.SetScript(late);

    ExpectGiveUpAtTheTwentySecondTick(DropAndWaitForTheGiveUp());
    // Every attempt is a session of the proxy: its greeting answered late, its connect request
    // refused by the proxy (the server stays away), said in the status line.
    const int attempts = int(proxy.Sessions().size()) - 1;
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 21);
    EXPECT_EQ(TraceCount(kAttemptLine), attempts);
    EXPECT_GE(TraceCount(kConnectFailedLine), attempts - 1);
    EXPECT_EQ(MsgBoxCount(), 0);
    EXPECT_TRUE(ClientRunning());
}

} // namespace
} // namespace app_test
