// The TCP socket against real loopback servers.
#include "platform/socket.h"
#include "platform/waits.h"

#include "wait.h"

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using platform::Socket;

// Upper bound for each wait on a socket or server event, so a test fails instead of hanging when
// an expected state never comes.
constexpr int kTimeoutMs = 5000;

// A loopback server that keeps every accepted connection and what it received.
class Server
{
public:
    // Listens on port 0, so the system picks a free port. Each accepted connection gets index i in
    // order of arrival, and conns_, received_ and ended_ all use that index.
    Server()
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // Takes every pending connection in turn, because one newConnection signal can stand
            // for more than one connection.
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                conns_.push_back(s);
                received_.emplace_back();
                // The index is fixed when the connection is accepted, so its handlers keep writing
                // to their own slot as more connections arrive.
                const size_t i = conns_.size() - 1;
                QObject::connect(s, &QTcpSocket::readyRead,
                                 [this, s, i] { received_[i] += s->readAll(); });
                QObject::connect(s, &QTcpSocket::disconnected, [this, i] { ended_.push_back(i); });
            }
        });
    }
    // Disconnects each socket's signals before aborting it, so the lambdas that capture this can't
    // run while the server is being destroyed. The QPointer skips sockets that Qt has already
    // deleted.
    ~Server()
    {
        for (const QPointer<QTcpSocket> &s : conns_) {
            if (s) {
                s->disconnect();
                s->abort();
            }
        }
    }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    quint16 Port() const { return server_.serverPort(); }
    // Runs events until at least n connections have been accepted; returns false after kTimeoutMs.
    bool WaitForConnections(size_t n)
    {
        return peers::WaitUntil([&] { return conns_.size() >= n; }, kTimeoutMs);
    }
    QTcpSocket *Conn(size_t i) { return conns_.at(i); }
    const QByteArray &Received(size_t i) const { return received_.at(i); }
    bool Ended(size_t i) const
    {
        return std::find(ended_.begin(), ended_.end(), i) != ended_.end();
    }
    QTcpServer &Raw() { return server_; }

private:
    QTcpServer server_;
    std::vector<QPointer<QTcpSocket>> conns_;
    std::vector<QByteArray> received_;
    std::vector<size_t> ended_;
};

// Each byte depends on its position and the seed, so loss, reordering or a mix of two streams
// shows up in a compare. For example, seed 1 gives 1, 8, 15, … and wraps at 256.
QByteArray Pattern(int size, int seed = 0)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return b;
}

// Connects a socket to the server and waits until both ends see the connection.
void ConnectTo(Socket &sock, Server &server, size_t index = 0)
{
    sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
    sock.SetRemotePort(server.Port());
    sock.Connect();
    // Both waits are needed: the client can report connected before the server has accepted the
    // connection, and callers then use the server slot given by index.
    ASSERT_TRUE(
        peers::WaitUntil([&] { return sock.State() == platform::sckConnected; }, kTimeoutMs));
    ASSERT_TRUE(server.WaitForConnections(index + 1));
}

TEST(Socket, StatesOfConnectingAndOfTheAddressesThatFail)
{
    Server server;
    Socket sock;
    int closeEvents = 0;
    // Counts close events, so the test can check that none of the failed or refused connections
    // raised one.
    sock.OnClose([&] { ++closeEvents; });
    EXPECT_EQ(sock.State(), platform::sckClosed);

    // A host name is looked up first.
    sock.SetRemoteHost(QStringLiteral("localhost"));
    sock.SetRemotePort(server.Port());
    sock.Connect();
    // Right after Connect the name is still being looked up, so the state must already be
    // resolving and not yet connected.
    EXPECT_EQ(sock.State(), platform::sckResolvingHost);
    EXPECT_TRUE(
        peers::WaitUntil([&] { return sock.State() == platform::sckConnected; }, kTimeoutMs));
    sock.Close();
    EXPECT_EQ(sock.State(), platform::sckClosed);

    // An address is connected to directly.
    sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
    sock.Connect();
    // A numeric address may connect at once or later, so either state is accepted here.
    const int first = sock.State();
    EXPECT_TRUE(first == platform::sckConnecting || first == platform::sckConnected) << first;
    EXPECT_TRUE(
        peers::WaitUntil([&] { return sock.State() == platform::sckConnected; }, kTimeoutMs));

    // A closed port refuses: error until closed.
    quint16 closedPort = 0;
    {
        // The probe closes when it leaves this block, which frees a loopback port that nothing
        // listens on any longer.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    sock.SetRemotePort(closedPort);
    sock.Connect();
    // A refused connection leaves the socket in the error state until Close is called; it doesn't
    // fall back to closed by itself.
    EXPECT_TRUE(peers::WaitUntil([&] { return sock.State() == platform::sckError; }, kTimeoutMs));
    sock.Close();
    EXPECT_EQ(sock.State(), platform::sckClosed);

    // A port that cannot be one fails at once; sending then does nothing.
    sock.SetRemotePort(0);
    // Port 0 is rejected inside Connect itself, so the error is already visible without waiting.
    sock.Connect();
    EXPECT_EQ(sock.State(), platform::sckError);
    // Sending on a socket in the error state must not change its state.
    sock.SendData(Pattern(10));
    EXPECT_EQ(sock.State(), platform::sckError);
    // A connection that never stood has no close event.
    EXPECT_EQ(closeEvents, 0);
}

TEST(Socket, SendsAndDeliversEveryByteInOrder)
{
    Server server;
    Socket sock;
    QByteArray got;
    std::vector<qint64> counts;
    sock.OnDataArrival([&](qint64 n) {
        counts.push_back(n);
        // The count passed to the handler must equal what BytesAvailable reports at that moment.
        EXPECT_EQ(sock.BytesAvailable(), n);
        got += sock.GetData();
    });
    ConnectTo(sock, server);

    // 816 bytes in one call, using the pointer-and-length overload of SendData.
    const QByteArray toServer = Pattern(272 * 3, 1);
    sock.SendData(reinterpret_cast<const std::uint8_t *>(toServer.constData()),
                  static_cast<size_t>(toServer.size()));
    EXPECT_TRUE(peers::WaitUntil([&] { return server.Received(0) == toServer; }, kTimeoutMs));

    // 300000 bytes arrive over several reads, so this checks that the chunks join in order and
    // that every reported count is positive.
    const QByteArray toClient = Pattern(300000, 2);
    server.Conn(0)->write(toClient);
    EXPECT_TRUE(peers::WaitUntil([&] { return got.size() >= toClient.size(); }, kTimeoutMs));
    EXPECT_EQ(got, toClient);
    ASSERT_FALSE(counts.empty());
    for (qint64 n : counts)
        EXPECT_GT(n, 0);
}

TEST(Socket, BytesThatArriveWhileTheHandlerWaitsAreDeliveredAfterIt)
{
    Server server;
    Socket sock;
    QByteArray got;
    int depth = 0;
    int maxDepth = 0;
    int calls = 0;
    QTcpSocket *peer = nullptr;
    bool closed = false;
    qsizetype gotAtClose = -1;
    // The handler tracks its own nesting; a maxDepth of 1 at the end shows the socket never
    // re-entered it while it waited inside.
    sock.OnDataArrival([&](qint64) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ++calls;
        got += sock.GetData();
        if (calls == 1) {
            // The peer sends more and closes while this handler waits with the loop running.
            peer->write(Pattern(1000, 3));
            peer->flush();
            // WaitMsWithMessages runs the event loop, so the peer's bytes and, later, its
            // disconnect reach the socket while this handler is still running.
            WaitMsWithMessages(100);
            peer->write(Pattern(500, 4));
            peer->disconnectFromHost();
            WaitMsWithMessages(200);
        }
        --depth;
    });
    sock.OnClose([&] {
        closed = true;
        gotAtClose = got.size();
    });
    ConnectTo(sock, server);
    peer = server.Conn(0);
    peer->write(Pattern(272, 5));
    ASSERT_TRUE(peers::WaitUntil([&] { return closed; }, kTimeoutMs));
    // 272 + 1000 + 500 = 1772 bytes in order: what arrived during the first call must be delivered
    // by later calls and not lost.
    EXPECT_EQ(got, Pattern(272, 5) + Pattern(1000, 3) + Pattern(500, 4));
    EXPECT_EQ(gotAtClose, got.size()) << "the close event came before the last bytes";
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GE(calls, 2);
    // After the peer has closed, the socket stays in the closing state until its own Close is
    // called.
    EXPECT_EQ(sock.State(), platform::sckClosing);
    sock.Close();
    EXPECT_EQ(sock.State(), platform::sckClosed);
}

TEST(Socket, PeerThatSendsAndClosesAtOnceLosesNothing)
{
    Server server;
    Socket sock;
    QByteArray got;
    std::vector<char> order;
    sock.OnDataArrival([&](qint64) {
        order.push_back('d');
        got += sock.GetData();
    });
    sock.OnClose([&] {
        order.push_back('c');
        // Closing from inside the close handler must neither raise a second close event nor drop
        // bytes still buffered.
        sock.Close(); // what the game's close handler does
    });
    ConnectTo(sock, server);
    server.Conn(0)->write(Pattern(272 * 5, 6));
    server.Conn(0)->disconnectFromHost();
    ASSERT_TRUE(
        peers::WaitUntil([&] { return !order.empty() && order.back() == 'c'; }, kTimeoutMs));
    EXPECT_EQ(got, Pattern(272 * 5, 6));
    EXPECT_EQ(std::count(order.begin(), order.end(), 'c'), 1);
    // Closed rather than closing, because the handler called Close.
    EXPECT_EQ(sock.State(), platform::sckClosed);
}

TEST(Socket, OwnCloseSendsWhatWasWrittenAndRaisesNoEvent)
{
    Server server;
    Socket sock;
    int closeEvents = 0;
    sock.OnClose([&] { ++closeEvents; });
    ConnectTo(sock, server);
    // More than the system takes at once, so part of it is still queued at the close.
    const QByteArray leave = Pattern(8 * 1024 * 1024, 7);
    sock.SendData(leave);
    // Close right after SendData must still send everything queued; the server should see the
    // disconnect only after all bytes have arrived.
    sock.Close();
    EXPECT_EQ(sock.State(), platform::sckClosed);
    EXPECT_TRUE(peers::WaitUntil([&] { return server.Ended(0); }, 10000));
    EXPECT_EQ(server.Received(0).size(), leave.size());
    EXPECT_EQ(server.Received(0), leave);
    EXPECT_EQ(closeEvents, 0);
}

TEST(Socket, FlushWrittenIsBoundedAndReportsWhetherAllWentOut)
{
    Server server;
    Socket sock;
    ConnectTo(sock, server);
    // The server does not read: the system's buffers fill and the rest stays queued.
    server.Conn(0)->setReadBufferSize(1);
    server.Conn(0)->disconnect();
    const QByteArray big(64 * 1024 * 1024, 'x');
    sock.SendData(big);
    // Must return false within about 200 ms rather than block until the data drains.
    EXPECT_FALSE(sock.FlushWritten(200));

    Socket small;
    ConnectTo(small, server, 1);
    small.SendData(Pattern(272, 9));
    // A second socket with little to send still flushes completely within the bound.
    EXPECT_TRUE(small.FlushWritten(2000));
    EXPECT_TRUE(
        peers::WaitUntil([&] { return server.Received(1) == Pattern(272, 9); }, kTimeoutMs));
    // Aborting the server side drops the stalled connection, so the client's Close doesn't wait on
    // 64 MiB.
    server.Conn(0)->abort(); // no need to let 64 MB drain
    sock.Close();
}

TEST(Socket, ConnectAgainEndsTheOldConnectionQuietly)
{
    Server server;
    Socket sock;
    int closeEvents = 0;
    sock.OnClose([&] { ++closeEvents; });
    ConnectTo(sock, server, 0);
    // Connect on a connected socket ends the old link first; the server sees it end and then
    // accepts a new connection at index 1.
    sock.Connect(); // still connected: the old link goes first
    ASSERT_TRUE(
        peers::WaitUntil([&] { return sock.State() == platform::sckConnected; }, kTimeoutMs));
    ASSERT_TRUE(server.WaitForConnections(2));
    EXPECT_TRUE(peers::WaitUntil([&] { return server.Ended(0); }, kTimeoutMs));
    sock.SendData(Pattern(272, 10));
    EXPECT_TRUE(
        peers::WaitUntil([&] { return server.Received(1) == Pattern(272, 10); }, kTimeoutMs));
    // Nothing sent after the reconnect may reach the old connection, and dropping the old link
    // raises no close event.
    EXPECT_TRUE(server.Received(0).isEmpty());
    EXPECT_EQ(closeEvents, 0);
}

TEST(Socket, HandlersMayCloseReconnectOrDestroyTheSocket)
{
    Server server;
    // Close and wait inside the data event: no further event, nothing touched afterwards.
    {
        Socket sock;
        int arrivals = 0;
        sock.OnDataArrival([&](qint64) {
            ++arrivals;
            // Closes, then runs the event loop inside the handler; the second write below must
            // then cause no further arrival.
            sock.Close();
            WaitMsWithMessages(100);
        });
        ConnectTo(sock, server, 0);
        server.Conn(0)->write(Pattern(100));
        ASSERT_TRUE(peers::WaitUntil([&] { return arrivals > 0; }, kTimeoutMs));
        server.Conn(0)->write(Pattern(100));
        peers::RunEventsFor(100);
        EXPECT_EQ(arrivals, 1);
        EXPECT_EQ(sock.State(), platform::sckClosed);
    }
    // Reconnect inside the data event: the new connection's bytes still arrive.
    {
        Socket sock;
        QByteArray got;
        bool reconnected = false;
        sock.OnDataArrival([&](qint64) {
            got += sock.GetData();
            if (!reconnected) {
                reconnected = true;
                // Reconnects from inside the handler; the server accepts this as connection 2
                // while the handler waits.
                sock.Connect();
                WaitMsWithMessages(300);
            }
        });
        ConnectTo(sock, server, 1);
        server.Conn(1)->write(Pattern(50, 1));
        ASSERT_TRUE(server.WaitForConnections(3));
        ASSERT_TRUE(
            peers::WaitUntil([&] { return sock.State() == platform::sckConnected; }, kTimeoutMs));
        server.Conn(2)->write(Pattern(60, 2));
        // 50 bytes from the old connection plus 60 from the new one.
        EXPECT_TRUE(peers::WaitUntil([&] { return got.size() == 110; }, kTimeoutMs));
        EXPECT_EQ(got, Pattern(50, 1) + Pattern(60, 2));
    }
    // Destroy inside the data event and inside the close event.
    {
        auto sock = std::make_unique<Socket>();
        sock->OnDataArrival([&](qint64) {
            WaitMsWithMessages(50);
            // Destroys the socket from inside its own data handler; the test passes when sock
            // becomes null without a crash.
            sock.reset();
        });
        ConnectTo(*sock, server, 3);
        server.Conn(3)->write(Pattern(10));
        EXPECT_TRUE(peers::WaitUntil([&] { return !sock; }, kTimeoutMs));

        sock = std::make_unique<Socket>();
        // The same from inside the close handler, triggered by the server's disconnect below.
        sock->OnClose([&] { sock.reset(); });
        ConnectTo(*sock, server, 4);
        server.Conn(4)->disconnectFromHost();
        EXPECT_TRUE(peers::WaitUntil([&] { return !sock; }, kTimeoutMs));
    }
    // Runs events once more, so anything the destroyed sockets left queued is processed while the
    // server still exists.
    peers::RunEventsFor(50);
}

TEST(Socket, HandlerThatLeavesTheBytesGetsThemWithTheNextArrival)
{
    Server server;
    Socket sock;
    std::vector<qint64> counts;
    // This handler never reads, so the bytes stay buffered in the socket.
    sock.OnDataArrival([&](qint64 n) { counts.push_back(n); });
    ConnectTo(sock, server);
    server.Conn(0)->write(Pattern(100));
    ASSERT_TRUE(peers::WaitUntil([&] { return counts.size() == 1; }, kTimeoutMs));
    // Unread bytes cause no repeated event; a further event needs new data.
    peers::RunEventsFor(50);
    EXPECT_EQ(counts.size(), 1u);
    server.Conn(0)->write(Pattern(20));
    ASSERT_TRUE(peers::WaitUntil([&] { return counts.size() == 2; }, kTimeoutMs));
    // 100 left over plus 20 new gives 120: the count covers everything buffered, not only the new
    // chunk.
    EXPECT_EQ(counts[1], 120);
    EXPECT_EQ(sock.GetData().size(), 120);
}

} // namespace
