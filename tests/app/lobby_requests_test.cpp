// The lobby's requests to the table window in each state the client can reach: while the
// connection is being made, while the login waits for its reply, between games, and after the
// table was left; and the connect request that starts the next table.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "socks5_proxy.h"
#include "test_lobby.h"
#include "wait.h"

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ios>
#include <ostream>
#include <string>
#include <vector>

namespace app_test {
namespace {

const QString kLoggedIn = SysMsg(0, kLoggedInText);

class LobbyRequestsTest : public AppTest
{
protected:
    // Posts a request and waits for the n-th post of the expected answer.
    void ExpectAnswer(std::uint32_t request, std::uint32_t answer)
    {
        const int before = PostCount(answer);
        ASSERT_TRUE(PostToTable(request));
        EXPECT_TRUE(WaitForPost(answer, before + 1, 3000))
            << "request 0x" << std::hex << request << " answer 0x" << answer;
    }

    // No post of the message arrives within ms.
    void ExpectNoFurther(std::uint32_t message, int ms)
    {
        const int before = PostCount(message);
        peers::RunEventsFor(ms);
        EXPECT_EQ(PostCount(message), before) << "message 0x" << std::hex << message;
    }
};

TEST_F(LobbyRequestsTest, PendingLoginThenBetweenGamesThenLeftAndBackAgain)
{
    // The server answers the logins only when the test says so.
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text());
    ASSERT_TRUE(server.WaitForInstruction(18, 10000));
    ASSERT_TRUE(peers::WaitUntil([&] { return lobby.WindowExists(kTableCaption); }, 5000));

    // The login is pending: no game is running, and the table is not left.
    ExpectAnswer(kGameRunning, kTableClosed);
    ExpectAnswer(kLoginSent, kLoginPending);
    peers::RunEventsFor(300);
    EXPECT_TRUE(server.ReceivedWith(16).empty());
    EXPECT_EQ(server.OpenConnections(), 1);
    EXPECT_EQ(TraceCount(QStringLiteral("window\tminimized")), 0);

    ASSERT_TRUE(server.Send(peers::LoginReply()));
    ASSERT_TRUE(WaitForTrace(kLoggedIn, 5000));

    // Between games: the query says no game; the close request leaves the table: the leave
    // block, 0.4 s, the table cleared and minimised, then 0x400.
    ExpectAnswer(kGameRunning, kTableClosed);
    const int closedBefore = PostCount(kTableClosed);
    const qint64 requestedAt = lobby.ElapsedMs();
    ASSERT_TRUE(PostToTable(kLoginSent));
    ASSERT_TRUE(WaitForPost(kTableClosed, closedBefore + 1, 5000));
    const peers::LobbyMessage answer = lobby.MessagesNumbered(kTableClosed).back();
    EXPECT_GE(answer.atMs - requestedAt, 390);
    ASSERT_EQ(server.ReceivedWith(16).size(), 1u);
    EXPECT_EQ(server.ReceivedWith(16).front().bytes, peers::MakeBlock(16, {{15, 1}}));
    EXPECT_TRUE(peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 3000));
    EXPECT_TRUE(WaitForTrace(QStringLiteral("window\tminimized"), 3000));
    // Slot 2 and the keep-alive stopped with the table.
    const std::size_t blocks = server.Received().size();
    ExpectNoFurther(kConnect, 600);
    EXPECT_EQ(server.Received().size(), blocks);

    // Connect again: a new connection with the same login block; 22 while connecting, 771
    // when it goes out.
    const std::vector<std::uint32_t> before = Posts();
    ASSERT_TRUE(PostToTable(kConnect));
    ASSERT_TRUE(server.WaitForConnections(2, 5000));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(18).size() == 2; }, 5000));
    EXPECT_EQ(server.ReceivedWith(18)[1].connection, 2);
    EXPECT_EQ(server.ReceivedWith(18)[1].bytes, server.ReceivedWith(18)[0].bytes);
    ASSERT_TRUE(peers::WaitUntil([&] { return Posts().size() >= before.size() + 2; }, 3000));
    EXPECT_EQ(Posts()[before.size()], kConnect);
    EXPECT_EQ(Posts()[before.size() + 1], kLoginSent);
    ASSERT_TRUE(server.Send(peers::LoginReply()));
    ASSERT_TRUE(WaitForTrace(kLoggedIn, 5000, 2));

    // The leave request leaves at once, whatever the state, and answers nothing.
    const int closedAfterFirstLeave = PostCount(kTableClosed);
    ASSERT_TRUE(PostToTable(kTableClosed));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(16).size() == 2; }, 5000));
    EXPECT_EQ(server.ReceivedWith(16)[1].connection, 2);
    EXPECT_TRUE(peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 3000));
    ExpectNoFurther(kTableClosed, 800);
    EXPECT_EQ(PostCount(kTableClosed), closedAfterFirstLeave);

    // With the table left and the link closed, a close request sends nothing and answers 0x400.
    const std::size_t received = server.Received().size();
    ExpectAnswer(kLoginSent, kTableClosed);
    EXPECT_EQ(server.Received().size(), received);
    EXPECT_EQ(server.ConnectionsAccepted(), 2);
    EXPECT_TRUE(ClientRunning());
}

TEST_F(LobbyRequestsTest, ServerThatRefusesKeepsSlotTwoPostingUntilTheTableIsLeft)
{
    // A port nothing listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    PlayerLine line;
    line.serverPort = probe.serverPort();
    probe.close();
    StartClient(line.Text());

    ASSERT_TRUE(WaitForPost(kConnect, 1, 10000));
    const qint64 from = lobby.ElapsedMs();
    peers::RunEventsFor(2100);
    // Every 200 ms: 10 in 2 s; the timer may run late on a busy machine, hardly ever early.
    int posted = 0;
    for (const peers::LobbyMessage &m : lobby.MessagesNumbered(kConnect))
        posted += m.atMs >= from && m.atMs < from + 2000;
    EXPECT_GE(posted, 6);
    EXPECT_LE(posted, 11);
    EXPECT_EQ(PostCount(kLoginSent), 0);

    // No login is pending and no game runs: the close request clears the table and answers.
    ExpectAnswer(kLoginSent, kTableClosed);
    ExpectNoFurther(kConnect, 600);
    EXPECT_TRUE(ClientRunning());
}

// A link lost inside the login, after the login block (through a proxy, the tunnel with it)
// went out and before the server's reply: nothing is pending any more, and the lobby's close
// request leaves the table.
struct LoginDropCase
{
    const char *name;
    bool throughProxy;
};

void PrintTo(const LoginDropCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoginDropTest : public LobbyRequestsTest, public testing::WithParamInterface<LoginDropCase>
{};

TEST_P(LoginDropTest, ADropInsideTheLoginLeavesNothingPending)
{
    peers::Socks5Proxy proxy;
    PlayerLine line;
    line.serverPort = server.Port();
    if (GetParam().throughProxy) {
        ASSERT_TRUE(proxy.Listen());
        line.mode = 5;
        line.proxyHost = QStringLiteral("127.0.0.1");
        line.proxyPort = proxy.Port();
    }
    StartClient(line.Text());
    ASSERT_TRUE(server.WaitForInstruction(18, 10000));
    ASSERT_TRUE(peers::WaitUntil([&] { return lobby.WindowExists(kTableCaption); }, 5000));
    ExpectAnswer(kLoginSent, kLoginPending);

    server.DropLink();
    ASSERT_TRUE(peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 3000));
    if (GetParam().throughProxy) {
        ASSERT_TRUE(peers::WaitUntil([&] { return proxy.Sessions().front()->clientClosed; }, 3000));
    }
    peers::RunEventsFor(300); // the client sees its end close
    const int pending = PostCount(kLoginPending);
    ExpectAnswer(kLoginSent, kTableClosed);
    EXPECT_EQ(PostCount(kLoginPending), pending);
    EXPECT_TRUE(WaitForTrace(QStringLiteral("window\tminimized"), 3000));
    EXPECT_TRUE(ClientRunning());
}

INSTANTIATE_TEST_SUITE_P(Links, LoginDropTest,
                         testing::Values(LoginDropCase{"direct", false},
                                         LoginDropCase{"through_a_proxy", true}),
                         [](const testing::TestParamInfo<LoginDropCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace app_test
