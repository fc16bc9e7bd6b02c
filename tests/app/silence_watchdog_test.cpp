// The silence watchdog against a server that falls silent in a hand, with the bound shortened
// by the test hook MORVASK_SILENCE_PASSES: the table is cleared with its status line and the
// lobby restored; without the trace, or with a value out of range, the hook changes nothing.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "wait.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace app_test {
namespace {

constexpr int kSeat = 2;
constexpr std::uint32_t kGameStarts = 0x467;
// The watchdog's status line.
const QString kSilenceText = QStringLiteral("已经与服务器断开连接，请重新入座！");

class SilenceWatchdogTest : public AppTest
{
protected:
    // Seats the client and deals it a hand; then the server says nothing more.
    void SilentHand(const QString &passes, bool trace)
    {
        server.SetAcceptLogin(true);
        server.SendOnInstruction(
            18,
            peers::PlayerInfo(
                {.localBit = kSeat, .seatBit = kSeat, .nicknameGbk = "alice", .account = "alice"}),
            100);
        std::vector<std::uint32_t> cards;
        for (int i = 0; i < 12; ++i)
            cards.push_back(peers::CardCode(3 + i, 1 << (i % 4), i + 1));
        server.SendOnInstruction(18, peers::DealBlock(kSeat, cards), 600);
        PlayerLine line;
        line.serverPort = server.Port();
        std::vector<std::pair<QString, QString>> env{
            {QStringLiteral("MORVASK_SILENCE_PASSES"), passes}};
        if (!trace)
            env.emplace_back(QStringLiteral("MORVASK_TRACE"), QString());
        StartClient(line.Text(), env);
        // The client tells the lobby that a game runs once it has taken the deal.
        ASSERT_TRUE(WaitForPost(kGameStarts, 1, 10000)) << Dump().toStdString();
        dealtAt = lobby.ElapsedMs();
    }
    qint64 dealtAt = 0;
};

TEST_F(SilenceWatchdogTest, AShortenedBoundClearsTheTableAndRestoresTheLobby)
{
    SilentHand(QStringLiteral("10"), true);
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kSilenceText), 8000)) << Dump().toStdString();
    // Ten passes of the receive slot, one every second 50 ms tick: about a second.
    EXPECT_GE(lobby.ElapsedMs() - dealtAt, 900);
    EXPECT_TRUE(WaitForSysCommand(kScRestore, 1, 3000));
    EXPECT_TRUE(
        WaitForTrace(TraceLine({QStringLiteral("window"), QStringLiteral("minimized")}), 3000));
    EXPECT_TRUE(WaitForTrace(QStringLiteral("wayout"), 3000));
    // The table is cleared: the socket closed, no leave block (the link counts as dead), and
    // nothing more on a link of its own until the lobby asks.
    EXPECT_TRUE(peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 3000));
    peers::RunEventsFor(1500);
    EXPECT_TRUE(server.ReceivedWith(16).empty());
    EXPECT_EQ(server.ConnectionsAccepted(), 1);
    EXPECT_TRUE(ClientRunning());
}

// The hook is a test's: without the trace, or out of its range, the bound stays 5000 passes.
TEST_F(SilenceWatchdogTest, TheHookCountsOnlyWithTheTraceAndInItsRange)
{
    const struct
    {
        const char *passes;
        bool trace;
    } kCases[] = {{"10", false}, {"9", true}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << "passes \"" << c.passes << "\", trace " << c.trace);
        const int restores = SysCommandCount(kScRestore);
        const int accepted = server.ConnectionsAccepted();
        SilentHand(QString::fromLatin1(c.passes), c.trace);
        // Three times the shortened bound's second.
        peers::RunEventsFor(3000);
        EXPECT_EQ(server.OpenConnections(), 1);
        EXPECT_EQ(server.ConnectionsAccepted(), accepted + 1);
        EXPECT_EQ(SysCommandCount(kScRestore), restores);
        EXPECT_EQ(TraceCount(SysMsg(0, kSilenceText)), 0);
        lobby.KillClient();
        ASSERT_TRUE(peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 3000));
        server.ClearRules();
    }
}

} // namespace
} // namespace app_test
