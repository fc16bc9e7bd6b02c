// A link lost after the login: the reconnect block (28) with the tag of the last block the
// server sent, the reconnection reply, and a refused reconnection.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "table_server.h"
#include "test_lobby.h"
#include "wait.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace app_test {
namespace {

QByteArray WithTag(QByteArray block, int low, int high)
{
    peers::PutByte(block, 260, low);
    peers::PutByte(block, 261, high);
    return block;
}

// The login block turned into a reconnect block: 28, the tag and the thread number, the rest
// as it was.
QByteArray ReconnectBlock(const QByteArray &login, int tagLow, int tagHigh, std::uint32_t thread)
{
    QByteArray block = WithTag(login, tagLow, tagHigh);
    peers::PutByte(block, 3, 28);
    peers::PutLe32(block, 268, thread);
    return block;
}

class ReconnectionTest : public AppTest
{
protected:
    // Starts the client and lets the server accept its login with the given tag.
    void LogIn(int tagLow, int tagHigh)
    {
        server.SendOnInstruction(18, WithTag(peers::LoginReply(), tagLow, tagHigh));
        PlayerLine line;
        line.serverPort = server.Port();
        StartClient(line.Text());
        ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("连接服务器成功！")), 10000));
        login = server.ReceivedWith(18).front().bytes;
    }

    // Waits for the n-th reconnect block (1-based) and returns it.
    QByteArray NthReconnectBlock(std::size_t n)
    {
        EXPECT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(28).size() >= n; }, 8000));
        const std::vector<peers::ReceivedBlock> blocks = server.ReceivedWith(28);
        return blocks.size() >= n ? blocks[n - 1].bytes : QByteArray();
    }

    QByteArray login;
};

TEST_F(ReconnectionTest, ReconnectBlockCarriesTheLastTag)
{
    LogIn(0xA1, 0xA2);
    // A table state (the next game, with a thread number), then a block no handler knows:
    // both are dispatched, and the second one's tag is the one kept.
    ASSERT_TRUE(server.Send(WithTag(
        [] {
            QByteArray b = peers::MakeBlock(16, {{15, 2}});
            peers::PutLe32(b, 268, 511);
            return b;
        }(),
        0xB1, 0xB2)));
    ASSERT_TRUE(server.Send(WithTag(peers::MakeBlock(5), 0xC1, 0xC2)));
    peers::RunEventsFor(500);
    ASSERT_TRUE(ClientRunning());
    // The link goes in the middle of a block: its first part is not dispatched (its tag is not
    // kept) and must not run into the blocks of the next connection.
    ASSERT_TRUE(server.Send(WithTag(peers::MakeBlock(5), 0xEE, 0xEE).left(262)));
    peers::RunEventsFor(200);

    // An orderly close by the server; the first attempt comes about 3 s later.
    server.SendOnInstruction(28, WithTag(peers::ReconnectReply(1), 0xD1, 0xD2));
    const qint64 droppedAt = server.ElapsedMs();
    server.DropLink();
    const QByteArray first = NthReconnectBlock(1);
    ASSERT_FALSE(first.isEmpty());
    const peers::ReceivedBlock firstBlock = server.ReceivedWith(28).front();
    EXPECT_EQ(firstBlock.connection, 2);
    EXPECT_GE(firstBlock.atMs - droppedAt, 2500);
    EXPECT_LE(firstBlock.atMs - droppedAt, 5000);
    EXPECT_EQ(first, ReconnectBlock(login, 0xC1, 0xC2, 511));
    EXPECT_EQ(TraceCount(SysMsg(0, kReconnectingText)), 1);
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kReconnectedText), 5000));

    // The reconnection reply's own tag is not kept: a second loss sends the earlier one.
    server.DropLink(true);
    const QByteArray second = NthReconnectBlock(2);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(second.left(268), first.left(268));
    EXPECT_EQ(server.ReceivedWith(28)[1].connection, 3);
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kReconnectedText), 5000, 2));
    EXPECT_EQ(server.ReceivedWith(18).size(), 1u);

    // The keep-alive goes on over the new link.
    ASSERT_TRUE(peers::WaitUntil(
        [&] {
            const std::vector<peers::ReceivedBlock> k = server.ReceivedWith(24);
            return !k.empty() && k.back().connection == 3;
        },
        7000));
    EXPECT_TRUE(ClientRunning());
}

// The next-game report's thread number goes back in the reconnect block.
TEST_F(ReconnectionTest, ReconnectBlockCarriesTheThreadNumber)
{
    LogIn(0, 0);
    QByteArray nextGame = peers::MakeBlock(16, {{15, 2}});
    peers::PutLe32(nextGame, 268, 511);
    ASSERT_TRUE(server.Send(nextGame));
    peers::RunEventsFor(500);
    server.DropLink();
    const QByteArray block = NthReconnectBlock(1);
    ASSERT_FALSE(block.isEmpty());
    EXPECT_EQ(block.mid(268, 4), QByteArray("\xFF\x01\x00\x00", 4));
}

// One identity per table: a table reconnected once, the lobby's close request and its connect
// request, then the next table's login and a drop there.
TEST_F(ReconnectionTest, EachTableIsLoggedInToAndReconnectedWithItsOwnIdentity)
{
    LogIn(0x11, 0x22);
    QByteArray nextGame = WithTag(peers::MakeBlock(16, {{15, 2}}), 0x11, 0x22);
    peers::PutLe32(nextGame, 268, 511);
    ASSERT_TRUE(server.Send(nextGame));
    peers::RunEventsFor(500);
    server.SendOnInstruction(28, peers::ReconnectReply(1));
    server.DropLink(true);
    EXPECT_EQ(NthReconnectBlock(1), ReconnectBlock(login, 0x11, 0x22, 511));
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kReconnectedText), 5000));

    // The accepted reconnection ends the pending login, so the lobby's close request leaves the
    // table, waiting 0.8 s after the leave block as after every reconnection before the table
    // is cleared (and the window minimised), and answers 0x400.
    const int pendingBefore = PostCount(kLoginPending);
    const int closedBefore = PostCount(kTableClosed);
    ASSERT_TRUE(PostToTable(kLoginSent));
    ASSERT_TRUE(server.WaitForInstruction(16, 5000));
    EXPECT_EQ(server.ReceivedWith(16).front().bytes, peers::MakeBlock(16, {{15, 1}}));
    ASSERT_TRUE(WaitForTrace(QStringLiteral("window\tminimized"), 5000));
    const qint64 requested = TraceTime(QStringLiteral("lobby\tin\t0x303\t0\t0"));
    ASSERT_GE(requested, 0);
    EXPECT_GE(TraceTime(QStringLiteral("window\tminimized")) - requested, 790);
    EXPECT_TRUE(WaitForPost(kTableClosed, closedBefore + 1, 3000));
    EXPECT_EQ(PostCount(kLoginPending), pendingBefore);
    EXPECT_TRUE(peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 3000));

    // The lobby's next table is logged in to with start-up's block (no tag, no thread number of
    // the table left) and answered with the login reply, whose keep-alive runs.
    server.ClearRules();
    server.SendOnInstruction(18, WithTag(peers::LoginReply(), 0x33, 0x44));
    server.SendOnInstruction(28, peers::ReconnectReply(1));
    const int connections = server.ConnectionsAccepted();
    ASSERT_TRUE(PostToTable(kConnect));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(18).size() == 2; }, 5000));
    EXPECT_EQ(server.ReceivedWith(18)[1].connection, connections + 1);
    EXPECT_EQ(server.ReceivedWith(18)[1].bytes, login);
    EXPECT_EQ(server.ReceivedWith(28).size(), 1u);
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 5000, 2));

    // A drop at that table is reconnected with its own tag.
    server.DropLink(true);
    EXPECT_EQ(NthReconnectBlock(2), ReconnectBlock(login, 0x33, 0x44, 0));
    EXPECT_EQ(server.ReceivedWith(28)[1].connection, connections + 2);
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kReconnectedText), 5000, 2));
    EXPECT_TRUE(peers::WaitUntil(
        [&] {
            const std::vector<peers::ReceivedBlock> k = server.ReceivedWith(24);
            return !k.empty() && k.back().connection == connections + 2;
        },
        7000));
    EXPECT_TRUE(ClientRunning());
}

TEST_F(ReconnectionTest, LinkLostBeforeTheLoginReplyIsOnlyWatched)
{
    // The server never answers the login, then closes.
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text());
    ASSERT_TRUE(server.WaitForInstruction(18, 10000));
    server.DropLink();
    peers::RunEventsFor(4000);
    EXPECT_EQ(server.ConnectionsAccepted(), 1);
    EXPECT_EQ(TraceCount(SysMsg(0, kReconnectingText)), 0);
    ASSERT_TRUE(ClientRunning());

    // The link watch ends the program once the lobby window has gone.
    lobby.StopListening();
    ASSERT_TRUE(WaitForClientExit(5000));
    EXPECT_EQ(Trace().last(), QStringLiteral("end\tlobby window not found"));
}

TEST_F(ReconnectionTest, RefusedReconnectionRestoresTheLobbyAndEnds)
{
    LogIn(0, 0);
    server.SendOnInstruction(28, peers::ReconnectReply(0));
    server.DropLink(true);
    ASSERT_TRUE(WaitForClientExit(10000));
    EXPECT_EQ(lobby.Client()->exitStatus(), QProcess::NormalExit);

    const QStringList trace = Trace();
    const qsizetype box = trace.indexOf(
        MsgBox(QStringLiteral("Morvask"), QStringLiteral("重连服务器失败，退出后请重新入座！")));
    ASSERT_GE(box, 0);
    EXPECT_LT(trace.indexOf(SysMsg(0, kReconnectingText)), box);
    EXPECT_EQ(trace.last(), QStringLiteral("end\treconnection refused"));
    EXPECT_EQ(TraceCount(SysMsg(0, kReconnectedText)), 0);
    const peers::LobbyMessage &last = lobby.Messages().back();
    EXPECT_TRUE(last.send);
    EXPECT_EQ(last.message, kSysCommand);
    EXPECT_EQ(last.wParam, kScRestore);
}

// The lobby's leave request while the client reconnects to a server that stays away: when the
// server answers again, the client that left does not connect to it on its own.
TEST_F(ReconnectionTest, ALeaveDuringTheReconnectionEndsIt)
{
    LogIn(1, 0);
    ASSERT_TRUE(server.SetRefusing(true));
    server.DropLink();
    const QString attempt = SysMsg(0, kReconnectingText);
    ASSERT_TRUE(WaitForTrace(attempt, 8000));
    const QString minimized = QStringLiteral("window\tminimized");
    const int minimizedBefore = TraceCount(minimized);
    ASSERT_TRUE(PostToTable(kTableClosed));
    ASSERT_TRUE(WaitForTrace(minimized, 5000, minimizedBefore + 1));
    ASSERT_TRUE(server.SetRefusing(false));
    const int connections = server.ConnectionsAccepted();
    // The next attempt was due 3 s after the first; the bound leaves a loaded machine room.
    peers::RunEventsFor(4500);
    EXPECT_EQ(server.ConnectionsAccepted(), connections);
    EXPECT_TRUE(server.ReceivedWith(28).empty());
    EXPECT_EQ(TraceCount(attempt), 1);
    EXPECT_TRUE(ClientRunning());

    // The lobby's next connect request connects again and logs in.
    ASSERT_TRUE(PostToTable(kConnect));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(18).size() == 2; }, 5000));
    EXPECT_EQ(server.ReceivedWith(18)[1].bytes, login);
    EXPECT_TRUE(server.ReceivedWith(28).empty());
}

} // namespace
} // namespace app_test
