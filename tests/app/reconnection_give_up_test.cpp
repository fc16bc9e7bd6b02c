// A server that stays away after a lost link: 21 attempts 3 s apart, then the table is cleared,
// the lobby restored and the notice shown; the program runs on, the lobby can connect it again,
// and a later loss of the link in the same run starts no attempt. About 75 s.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "wait.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace app_test {
namespace {

const QString kEachAttempt = SysMsg(0, kReconnectingText);
const QString kGiveUp = QStringLiteral("网络已断开,请退出大厅重新登陆游戏");

using ReconnectionGiveUpTest = AppTest;

TEST_F(ReconnectionGiveUpTest, TwentyOneAttemptsThenTheNoticeAndNoMoreAttemptsInThisRun)
{
    server.SetAcceptLogin(true);
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text());
    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("连接服务器成功！")), 10000));
    const int restoresBefore = SysCommandCount(kScRestore);

    ASSERT_TRUE(server.SetRefusing(true));
    const qint64 droppedAt = server.ElapsedMs();
    server.DropLink();

    const QString notice = TraceLine({QStringLiteral("notice"), kGiveUp});
    ASSERT_TRUE(WaitForTrace(notice, 85000));
    // Twenty-one attempts 3 s apart; the upper bound leaves a loaded machine 17 s and still
    // catches attempts 4 s apart.
    const qint64 gaveUpAfter = server.ElapsedMs() - droppedAt;
    EXPECT_GE(gaveUpAfter, 63000);
    EXPECT_LE(gaveUpAfter, 80000);
    EXPECT_EQ(TraceCount(kEachAttempt), 21);
    // The lobby was restored and the table minimised before the notice showed.
    EXPECT_TRUE(WaitForSysCommand(kScRestore, restoresBefore + 1, 2000));
    const QStringList trace = Trace();
    const qsizetype noticeAt = trace.indexOf(notice);
    EXPECT_LT(trace.lastIndexOf(QStringLiteral("window\tminimized")), noticeAt);
    EXPECT_LT(trace.lastIndexOf(kEachAttempt), noticeAt);
    peers::RunEventsFor(3500);
    EXPECT_EQ(TraceCount(kEachAttempt), 21);
    ASSERT_TRUE(ClientRunning());

    // The lobby connects the client again: the next table is logged in to with the login block.
    ASSERT_TRUE(server.SetRefusing(false));
    ASSERT_TRUE(PostToTable(kConnect));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(18).size() == 2; }, 5000));
    // None of the 21 attempts reached the server.
    EXPECT_EQ(server.ReceivedWith(18)[1].connection, 2);
    EXPECT_EQ(server.ReceivedWith(18)[1].bytes, server.ReceivedWith(18)[0].bytes);
    EXPECT_TRUE(server.ReceivedWith(28).empty());
    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("连接服务器成功！")), 5000, 2));

    // The worker stayed loaded after giving up: this loss of the link starts no attempt.
    const int connections = server.ConnectionsAccepted();
    server.DropLink();
    peers::RunEventsFor(4500);
    EXPECT_EQ(server.ConnectionsAccepted(), connections);
    EXPECT_EQ(TraceCount(kEachAttempt), 21);
    EXPECT_TRUE(ClientRunning());
}

} // namespace
} // namespace app_test
