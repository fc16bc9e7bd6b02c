#include "platform/socket.h"

#include "platform/signal_scope.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace platform {
namespace {

// How long a closed connection may keep sending what was written before it is cut.
constexpr int kLingerMs = 3000;

QTcpSocket *TcpOf(const GuardedPtr &g)
{
    return g ? static_cast<QTcpSocket *>(g->object) : nullptr;
}

} // namespace

Socket::Socket(QObject *parent) : QObject(parent) {}

Socket::~Socket()
{
    if (link_)
        Retire();
}

QTcpSocket *Socket::Sock() const
{
    return TcpOf(link_);
}

void Socket::Connect()
{
    if (link_)
        Retire();
    static std::uint32_t lastConnectionId = 0;
    connectionId_ = ++lastConnectionId;
    failed_ = false;
    if (remotePort_ < 1 || remotePort_ > 65535) {
        failed_ = true;
        return;
    }
    auto link = std::make_shared<GuardedObject>();
    // No parent: the socket may have to outlive this object (see signal_scope.h).
    auto *s = new QTcpSocket;
    link->object = s;
    connect(s, &QTcpSocket::connected, this, [this, s, link] {
        // Blocks are small and the game waits for them; do not hold them back for coalescing.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        SignalScope scope(link);
        if (link == link_)
            emit StateChanged();
    });
    connect(s, &QTcpSocket::readyRead, this, [this, link] {
        SignalScope scope(link);
        if (link == link_)
            HandleReadyRead();
    });
    connect(s, &QTcpSocket::disconnected, this, [this, link] {
        SignalScope scope(link);
        if (link == link_)
            HandleDisconnected();
    });
    connect(s, &QTcpSocket::errorOccurred, this, [this, link](QAbstractSocket::SocketError e) {
        SignalScope scope(link);
        if (link == link_) {
            HandleError(e);
            emit StateChanged();
        }
    });
    link_ = link;
    SignalScope scope(link); // connectToHost may report an error at once
    s->connectToHost(remoteHost_, static_cast<quint16>(remotePort_));
}

void Socket::Close()
{
    if (link_)
        Retire();
    failed_ = false;
}

void Socket::Retire()
{
    const GuardedPtr link = std::move(link_);
    link_.reset();
    peerClosed_ = false;
    failed_ = false;
    closePending_ = false;
    arrivalPending_ = false;
    QTcpSocket *s = TcpOf(link);
    if (!s)
        return;
    QObject::disconnect(s, nullptr, this, nullptr);
    if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() > 0) {
        // Let what was written go out, then end the connection with an orderly close.
        link->lingering = true;
        auto finish = [link] {
            if (!link->lingering)
                return;
            link->lingering = false;
            if (QTcpSocket *t = TcpOf(link))
                t->abort();
            DeleteWhenIdle(link);
        };
        connect(s, &QTcpSocket::disconnected, s, finish);
        QTimer::singleShot(kLingerMs, s, finish);
        s->disconnectFromHost();
    } else {
        s->abort();
    }
    RetireGuarded(link);
}

int Socket::State() const
{
    QTcpSocket *s = Sock();
    if (!s)
        return failed_ ? sckError : sckClosed;
    switch (s->state()) {
    case QAbstractSocket::UnconnectedState:
        if (failed_)
            return sckError;
        return peerClosed_ ? sckClosing : sckClosed;
    case QAbstractSocket::HostLookupState:
        return sckResolvingHost;
    case QAbstractSocket::ConnectingState:
        return sckConnecting;
    case QAbstractSocket::ConnectedState:
        return sckConnected;
    case QAbstractSocket::BoundState:
        return sckOpen;
    case QAbstractSocket::ListeningState:
        return sckListening;
    case QAbstractSocket::ClosingState:
        return sckClosing;
    }
    return sckError;
}

void Socket::SendData(const std::uint8_t *data, std::size_t size)
{
    if (State() != sckConnected || size == 0)
        return;
    const GuardedPtr link = link_;
    SignalScope scope(link);
    QTcpSocket *s = TcpOf(link);
    s->write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    s->flush();
}

void Socket::SendData(const QByteArray &bytes)
{
    SendData(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
             static_cast<std::size_t>(bytes.size()));
}

QByteArray Socket::GetData()
{
    readDuringArrival_ = true;
    QTcpSocket *s = Sock();
    return s ? s->readAll() : QByteArray();
}

qint64 Socket::BytesAvailable() const
{
    QTcpSocket *s = Sock();
    return s ? s->bytesAvailable() : 0;
}

bool Socket::FlushWritten(int timeoutMs)
{
    QPointer<Socket> self(this);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!self || !Sock())
            return true;
        const GuardedPtr link = link_;
        QTcpSocket *s = TcpOf(link);
        if (s->bytesToWrite() == 0)
            return true;
        if (s->state() != QAbstractSocket::ConnectedState)
            return false;
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        SignalScope scope(link);
        s->waitForBytesWritten(static_cast<int>(left));
    }
}

void Socket::HandleReadyRead()
{
    if (inArrival_) {
        // Only a new connection made inside the running handler gets here; its bytes are
        // delivered when that handler returns.
        arrivalPending_ = true;
        return;
    }
    DeliverArrivals();
}

void Socket::DeliverArrivals()
{
    // Qt does not repeat readyRead while a slot of it still runs, so bytes that came during a
    // handler's wait are picked up here once it returns.
    QPointer<Socket> self(this);
    inArrival_ = true;
    for (;;) {
        arrivalPending_ = false;
        const qint64 before = BytesAvailable();
        if (before <= 0 || !onDataArrival_)
            break;
        readDuringArrival_ = false;
        const auto handler = onDataArrival_;
        handler(before);
        if (!self)
            return;
        const qint64 after = BytesAvailable();
        if (after <= 0 && !arrivalPending_)
            break;
        if (!readDuringArrival_ && after <= before && !arrivalPending_)
            break; // the handler left the bytes where they were
    }
    inArrival_ = false;
    if (closePending_) {
        closePending_ = false;
        FireClose();
    }
}

void Socket::HandleDisconnected()
{
    if (!failed_)
        peerClosed_ = true;
    if (inArrival_) {
        closePending_ = true;
        return;
    }
    if (BytesAvailable() > 0 && onDataArrival_) {
        closePending_ = true;
        DeliverArrivals();
        return;
    }
    FireClose();
}

void Socket::HandleError(int error)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        peerClosed_ = true;
        break;
    case QAbstractSocket::SocketTimeoutError: // a bounded wait of ours ran out
    case QAbstractSocket::TemporaryError:
        break;
    default:
        failed_ = true;
        break;
    }
}

void Socket::FireClose()
{
    QPointer<Socket> self(this);
    const auto handler = onClose_;
    if (handler)
        handler();
    if (self)
        emit StateChanged();
}

} // namespace platform
