// The server's notice (instruction 22): its GBK text shown in the notice window after a 2 s
// pause in which the program handles nothing, the lobby's query included.
#include "client_run.h"

#include "blocks.h"
#include "wait.h"

#include <QByteArray>
#include <QLatin1Char>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>

namespace app_test {
namespace {

QByteArray Notice(const QByteArray &gbk, int at = 16)
{
    QByteArray block = peers::MakeBlock(22);
    peers::PutBytes(block, at, gbk);
    return block;
}

using ServerNoticeTest = AppTest;

TEST_F(ServerNoticeTest, TextAfterAPauseThatHoldsEverything)
{
    server.SetAcceptLogin(true);
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text());
    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("连接服务器成功！")), 10000));
    ASSERT_TRUE(peers::WaitUntil([&] { return lobby.WindowExists(kTableCaption); }, 5000));

    // "服务器维护 at 22:00" in GBK.
    ASSERT_TRUE(server.Send(Notice(QByteArray::fromHex("b7fecef1c6f7ceacbba4") + " at 22:00")));
    peers::RunEventsFor(400); // taken from the ring and into the pause
    const int answers = PostCount(kTableClosed);
    const qint64 askedAt = lobby.ElapsedMs();
    ASSERT_TRUE(PostToTable(kGameRunning));
    const QString first =
        TraceLine({QStringLiteral("notice"), QStringLiteral("服务器维护 at 22:00")});
    ASSERT_TRUE(WaitForTrace(first, 5000));
    ASSERT_TRUE(WaitForPost(kTableClosed, answers + 1, 3000));
    EXPECT_GE(lobby.MessagesNumbered(kTableClosed).back().atMs - askedAt, 1200);
    const QStringList trace = Trace();
    EXPECT_LT(trace.indexOf(first), trace.indexOf(QStringLiteral("lobby\tin\t0x465\t0\t0")));

    // A double-byte character may start at the text's last byte, 215, and end at 216.
    QByteArray full(199, 'a');
    full += QByteArray::fromHex("c4e3");
    ASSERT_TRUE(server.Send(Notice(full)));
    EXPECT_TRUE(WaitForTrace(TraceLine({QStringLiteral("notice"),
                                        QString(199, QLatin1Char('a')) + QStringLiteral("你")}),
                             6000));
    // The seat, the link and the timers stay: the keep-alive goes on.
    const std::size_t keepAlives = server.ReceivedWith(24).size();
    EXPECT_TRUE(
        peers::WaitUntil([&] { return server.ReceivedWith(24).size() > keepAlives; }, 7000));
    EXPECT_EQ(server.OpenConnections(), 1);
    EXPECT_TRUE(ClientRunning());
}

} // namespace
} // namespace app_test
