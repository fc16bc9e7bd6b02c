#pragma once
// The table link's TCP client: the operations and numeric states the game code reads, over
// QTcpSocket.
//
// State() numbers (platform::SocketState):
//   0 closed      never connected, or Close() was called
//   4 resolving   the host name is being looked up
//   6 connecting  the TCP connection is being made
//   7 connected
//   8 closing     the peer ended the connection (an orderly close or a reset); stays until
//                 Close() or the next Connect()
//   9 error       the connection could not be made (refused, unreachable, no such host, no
//                 valid port) or broke for another reason; stays until Close() or Connect()
// (1 open and 2 listening only mirror Qt states a client socket does not reach.)
//
// Events are std::function handlers that run on the event-loop thread:
//   data arrival (byte count)  bytes are waiting; the handler takes them with GetData(). Bytes
//                              that arrive while the handler runs (it may wait with the message
//                              loop) raise the event again once it returns, so none is left
//                              behind. A handler that leaves the bytes unread gets them with the
//                              next arrival.
//   close                      the peer closed the connection or it broke. It comes after the
//                              arrival of the last bytes, never for a Close() of our own.
// A handler may call Close(), Connect() or even destroy the socket.
//
// The signal StateChanged() tells whoever drives a connection step by step (the SOCKS5
// handshake) to look at State() again: the connection was made, could not be made, or ended
// (after the close event's handler). Never for a Close() of our own; a connection refused at
// once may say so from inside Connect(), so a receiver that writes, connects or closes takes the
// signal queued.
#include "platform/socket_port.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class QTcpSocket;

namespace platform {

struct GuardedObject;

class Socket final : public QObject, public SocketPort
{
    Q_OBJECT

public:
    explicit Socket(QObject *parent = nullptr);
    ~Socket() override;

    void SetRemoteHost(const QString &host) { remoteHost_ = host; }
    QString RemoteHost() const { return remoteHost_; }
    void SetRemotePort(int port) { remotePort_ = port; }
    int RemotePort() const { return remotePort_; }

    // Starts connecting to RemoteHost:RemotePort. A socket that is not closed is closed first
    // (quietly, no close event). The outcome shows in State(); the caller bounds its wait.
    void Connect();

    // Closes at once: State() is 0 afterwards and no event of this connection follows. Bytes
    // already written still go out in the background before the connection ends (for at most
    // a few seconds); unread received bytes are discarded.
    void Close();

    int State() const override;

    // Each Connect() takes a new number, never used by another connection of any socket in this
    // run, so a number kept from one connection tells it apart from any later one (0: none yet).
    std::uint32_t ConnectionId() const { return connectionId_; }

    // Writes the bytes when connected and hands them to the system at once; does nothing
    // otherwise (callers test State() first, as the game code does).
    void SendData(const std::uint8_t *data, std::size_t size) override;
    void SendData(const QByteArray &bytes);

    // Every received byte not yet taken.
    QByteArray GetData();
    qint64 BytesAvailable() const;

    // Waits, for at most timeoutMs and without running the message loop, until every written
    // byte has been handed to the system. True when nothing is left to write. Received bytes
    // may raise the arrival event from inside this wait.
    bool FlushWritten(int timeoutMs);

    void OnDataArrival(std::function<void(qint64 bytesTotal)> handler)
    {
        onDataArrival_ = std::move(handler);
    }
    void OnClose(std::function<void()> handler) { onClose_ = std::move(handler); }

signals:
    void StateChanged();

private:
    void Retire();
    void HandleReadyRead();
    void HandleDisconnected();
    void HandleError(int error);
    void DeliverArrivals();
    void FireClose();

    QString remoteHost_;
    int remotePort_ = 0;
    std::uint32_t connectionId_ = 0;
    std::shared_ptr<GuardedObject> link_;
    QTcpSocket *Sock() const;
    bool peerClosed_ = false;
    bool failed_ = false;
    bool inArrival_ = false;
    bool arrivalPending_ = false;
    bool closePending_ = false;
    bool readDuringArrival_ = false;
    std::function<void(qint64)> onDataArrival_;
    std::function<void()> onClose_;
};

} // namespace platform
