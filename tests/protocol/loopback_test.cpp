// The rings against a real TCP connection on loopback: a server that writes blocks in uneven
// pieces and reads what the client's send ring gives the socket.
#include "platform/socket_port.h"
#include "protocol/instruction_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/send.h"
#include "protocol/timer_slots.h"
#include "protocol_test_support.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The send side of the socket, as the table's socket class gives it to the rings.
class TcpPort : public platform::SocketPort
{
public:
    // Keeps a reference, so the socket must outlive the port.
    explicit TcpPort(QTcpSocket &socket) : socket_(socket) {}
    int State() const override
    {
        // Only a connected socket reports sckConnected. Every other Qt state, connecting included,
        // reports sckClosed.
        return socket_.state() == QAbstractSocket::ConnectedState ? platform::sckConnected
                                                                  : platform::sckClosed;
    }
    void SendData(const std::uint8_t *data, std::size_t size) override
    {
        // QTcpSocket::write only buffers the bytes, and Qt sends them once the event loop runs,
        // which Pump provides.
        socket_.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

private:
    QTcpSocket &socket_;
};

// Runs the event loop in 20 ms slices until done() holds or ms have passed. It checks done() once
// more, so a condition met at the deadline still counts.
template<typename Pred> bool Pump(Pred done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class Loopback : public ProtocolStateTest
{
protected:
    // The client waits until the server has the connection, and the test keeps the server's socket
    // as peer_. Only once the client is connected is readyRead wired to ReceiveArrival, so every
    // byte reaches the receive path.
    void SetUp() override
    {
        ProtocolStateTest::SetUp();
        ASSERT_TRUE(server_.listen(QHostAddress::LocalHost));
        client_.connectToHost(QHostAddress::LocalHost, server_.serverPort());
        ASSERT_TRUE(Pump([&] { return server_.hasPendingConnections(); }));
        peer_.reset(server_.nextPendingConnection());
        ASSERT_TRUE(Pump([&] { return client_.state() == QAbstractSocket::ConnectedState; }));
        // The socket's data event.
        QObject::connect(&client_, &QTcpSocket::readyRead,
                         [this] { ReceiveArrival(client_.readAll()); });
    }

    QTcpServer server_;
    QTcpSocket client_;
    std::unique_ptr<QTcpSocket> peer_;
};

TEST_F(Loopback, ServerBlocksArriveWholeWhateverTheSegments)
{
    const std::vector<InstructionBlock> sent = TestBlocks(12);
    const QByteArray stream = Stream(sent);
    // Piece sizes follow n = n * 3 % 977 + 1, giving 1, 4, 13, 40, 121, 364, 116 and so on, which
    // rarely match a block boundary. processEvents after each write lets the client read in
    // between.
    for (qsizetype at = 0, n = 1; at < stream.size(); at += n, n = n * 3 % 977 + 1) {
        peer_->write(stream.mid(at, n));
        peer_->flush();
        QCoreApplication::processEvents();
    }
    // Twelve blocks are 12 * 272 = 3264 bytes.
    ASSERT_TRUE(Pump([] { return RingBytesHeld(g_nRecvRead, g_nRecvWrite) == 12 * kBlockSize; }));
    EXPECT_TRUE(g_TimerOn[kSlotReceive]);
    EXPECT_EQ(DrainDispatched(), sent);
}

TEST_F(Loopback, QueuedBlocksReachThePeerAndAreDroppedOnceItHasGone)
{
    TcpPort port(client_);
    std::vector<InstructionBlock> blocks = {TestBlock(1, InstrPlay), TestBlock(2, InstrKeepAlive)};
    for (InstructionBlock &b : blocks)
        ASSERT_EQ(SendInstruction(b), SendResult::Queued);
    // Each call sends one queued block, so two calls send both.
    EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Sent);
    EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Sent);
    QByteArray received;
    ASSERT_TRUE(Pump([&] {
        received += peer_->readAll();
        return received.size() >= 2 * kBlockSize;
    }));
    EXPECT_EQ(received, Stream(blocks));

    // The server goes away: the client's socket closes, and what is queued now is dropped.
    peer_->disconnectFromHost();
    // Once the client socket is unconnected, the port reports closed. The queued block is then
    // dropped instead of sent, and the queue is left empty.
    ASSERT_TRUE(Pump([&] { return client_.state() == QAbstractSocket::UnconnectedState; }));
    InstructionBlock late = TestBlock(3, InstrPlay);
    SendInstruction(late);
    EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Dropped);
    EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Empty);
}

} // namespace
