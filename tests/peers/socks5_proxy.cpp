#include "socks5_proxy.h"

#include "wait.h"

#include <QLatin1String>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace peers {
namespace {

// Caps each recorded byte log per session. The size is checked before appending, so a log can pass
// the cap by one read.
constexpr int kRelayRecordLimit = 1 << 20;

// Port in network byte order, high byte first.
QByteArray Port16(quint16 port)
{
    QByteArray b;
    b.append(static_cast<char>(port >> 8));
    b.append(static_cast<char>(port & 0xFF));
    return b;
}

// Only loopback targets are reached. The name "localhost" is accepted as it stands, and any other
// host must parse as a loopback address, so other host names are refused.
bool IsLoopbackHost(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

} // namespace

QByteArray Socks5ReplyIpv4(int rep, const QHostAddress &address, quint16 port)
{
    QByteArray b("\x05\x00\x00\x01", 4);
    b[1] = static_cast<char>(rep);
    const quint32 ip = address.toIPv4Address();
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(static_cast<char>((ip >> shift) & 0xFF));
    return b + Port16(port);
}

// The domain is prefixed by its one-byte length.
QByteArray Socks5ReplyDomain(int rep, const QByteArray &name, quint16 port)
{
    QByteArray b("\x05\x00\x00\x03", 4);
    b[1] = static_cast<char>(rep);
    b.append(static_cast<char>(name.size()));
    return b + name + Port16(port);
}

// The 16 address bytes are copied raw in network order.
QByteArray Socks5ReplyIpv6(int rep, const QHostAddress &address, quint16 port)
{
    QByteArray b("\x05\x00\x00\x04", 4);
    b[1] = static_cast<char>(rep);
    const Q_IPV6ADDR ip = address.toIPv6Address();
    b.append(reinterpret_cast<const char *>(ip.c), 16);
    return b + Port16(port);
}

const char *ProxyFaultHelp()
{
    return "Faults:\n"
           "  no-method        the greeting is answered 05 FF\n"
           "  auth-fail        the user/password request is answered 01 01\n"
           "  auth-v5          the user/password request is answered 05 00\n"
           "  connect-refused  the connect request is answered 05 05\n"
           "  atyp-domain      the connect reply carries a domain name (ATYP 3)\n"
           "  atyp-ipv6        the connect reply carries an IPv6 address (ATYP 4)\n"
           "  silent-greeting, silent-auth, silent-connect   no answer at that step\n"
           "  eof-greeting, eof-auth, eof-connect            the connection closes at that step\n"
           "  late-greeting, late-auth, late-connect         the reply at that step comes 4 s "
           "late\n"
           "  unreachable-late the connect request is answered 05 04 (host unreachable) 4 s late,\n"
           "                   as a proxy whose own connect to a dead server times out\n"
           "  join             the connect reply goes out with the server's first bytes\n"
           "  write-first      a connect reply (05 00 00 01 7f 00 00 01 00 00) is written as\n"
           "                   soon as a client connects, before its greeting\n";
}

// Returns false for an unknown name and leaves the script unchanged. Faults can be applied in
// turn, and a later fault replaces an earlier one that sets the same field: "auth-fail" followed
// by "auth-v5" leaves the reply 05 00.
bool ApplyProxyFault(const QString &name, ProxyScript *script)
{
    if (name == QLatin1String("no-method"))
        script->greetingReply = QByteArray("\x05\xFF", 2);
    else if (name == QLatin1String("auth-fail"))
        script->authReply = QByteArray("\x01\x01", 2);
    else if (name == QLatin1String("auth-v5"))
        script->authReply = QByteArray("\x05\x00", 2);
    else if (name == QLatin1String("connect-refused"))
        script->connectReply = Socks5ReplyIpv4(5, QHostAddress::AnyIPv4);
    else if (name == QLatin1String("atyp-domain"))
        script->connectReply = Socks5ReplyDomain(0, "proxy.invalid", 1080);
    else if (name == QLatin1String("atyp-ipv6"))
        script->connectReply = Socks5ReplyIpv6(0);
    else if (name == QLatin1String("silent-greeting"))
        script->silentAt = ProxyStage::Greeting;
    else if (name == QLatin1String("silent-auth"))
        script->silentAt = ProxyStage::Auth;
    else if (name == QLatin1String("silent-connect"))
        script->silentAt = ProxyStage::Connect;
    else if (name == QLatin1String("eof-greeting"))
        script->closeAt = ProxyStage::Greeting;
    else if (name == QLatin1String("eof-auth"))
        script->closeAt = ProxyStage::Auth;
    else if (name == QLatin1String("eof-connect"))
        script->closeAt = ProxyStage::Connect;
    else if (name == QLatin1String("late-greeting"))
        script->lateAt = ProxyStage::Greeting;
    else if (name == QLatin1String("late-auth"))
        script->lateAt = ProxyStage::Auth;
    else if (name == QLatin1String("late-connect"))
        script->lateAt = ProxyStage::Connect;
    else if (name == QLatin1String("unreachable-late")) {
        // Two settings are combined here, so the refusal reply is also delayed by the late rule on
        // the connect step.
        script->connectReply = Socks5ReplyIpv4(4, QHostAddress::AnyIPv4);
        script->lateAt = ProxyStage::Connect;
    } else if (name == QLatin1String("join"))
        script->joinReplyWithServer = true;
    else if (name == QLatin1String("write-first"))
        script->writeFirst = Socks5ReplyIpv4(0);
    else
        return false;
    return true;
}

// Per-client state, shared through shared_ptr between conns_ and every lambda connected for this
// client, so it lives as long as any of them.
struct Socks5Proxy::Conn
{
    struct Piece
    {
        QByteArray bytes;
        // Milliseconds to wait before this piece is written.
        int delayBefore = 0;
    };
    std::shared_ptr<ProxySession> session;
    // QPointer becomes null once the socket is deleted, which is why each use checks it after
    // deleteLater.
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> target;
    ProxyStage stage = ProxyStage::Greeting;
    // Client bytes not yet consumed by the handshake parser.
    QByteArray in;
    // Stops Step from parsing. Bytes that arrive later are still buffered and recorded.
    bool silent = false;
    bool tunnel = false;
    // With heldReply, this keeps a connect reply waiting to be joined with the server's first
    // bytes.
    bool awaitingJoin = false;
    QByteArray heldReply;
    std::deque<Piece> out;
    // At most one delay timer per Conn, so pieces leave in queue order.
    bool timerPending = false;
    // Disconnects the client once the out queue is empty.
    bool closeWhenDrained = false;
};

Socks5Proxy::Socks5Proxy(QObject *parent) : QObject(parent)
{
    // clock_ gives the times recorded in clientClosedAtMs.
    clock_.start();
}

Socks5Proxy::~Socks5Proxy()
{
    for (const auto &c : conns_) {
        if (c->client)
            c->client->abort();
        if (c->target)
            c->target->abort();
    }
}

// The QTcpServer is created once and reused if Listen is called again. Port 0 lets the system
// choose, and port_ then holds the port actually bound.
bool Socks5Proxy::Listen(quint16 port)
{
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, &Socks5Proxy::Accept);
    }
    if (!server_->listen(QHostAddress::LocalHost, port))
        return false;
    port_ = server_->serverPort();
    Log(QStringLiteral("listening on 127.0.0.1:%1").arg(port_));
    return true;
}

void Socks5Proxy::StopListening()
{
    if (server_)
        server_->close();
    Log(QStringLiteral("no longer listening"));
}

// Sessions are counted when a client is accepted, not when its handshake finishes.
bool Socks5Proxy::WaitForSessions(int count, int timeoutMs)
{
    return WaitUntil([&] { return static_cast<int>(sessions_.size()) >= count; }, timeoutMs);
}

void Socks5Proxy::Accept()
{
    // Drains every pending connection, since one newConnection signal can cover several.
    while (server_->hasPendingConnections()) {
        QTcpSocket *s = server_->nextPendingConnection();
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto c = std::make_shared<Conn>();
        c->session = std::make_shared<ProxySession>();
        // Session numbers start at 1 and follow the order of acceptance.
        c->session->index = static_cast<int>(sessions_.size()) + 1;
        c->client = s;
        sessions_.push_back(c->session);
        conns_.push_back(c);
        Log(QStringLiteral("session %1: client connected").arg(c->session->index));
        // The write-first fault sends its bytes before any greeting is read.
        if (!script_.writeFirst.isEmpty()) {
            Log(QStringLiteral("session %1: writing first").arg(c->session->index));
            s->write(script_.writeFirst);
            s->flush();
        }
        connect(s, &QTcpSocket::readyRead, this, [this, c] { ReadClient(c); });
        connect(s, &QTcpSocket::disconnected, this, [this, c] {
            // Reads any bytes still buffered before marking the close, so the last data is parsed
            // and recorded.
            ReadClient(c);
            c->session->clientClosed = true;
            c->session->clientClosedAtMs = clock_.elapsed();
            Log(QStringLiteral("session %1: client closed").arg(c->session->index));
            if (c->target)
                c->target->disconnectFromHost();
            if (c->client)
                c->client->deleteLater();
        });
    }
}

void Socks5Proxy::ReadClient(const std::shared_ptr<Conn> &c)
{
    if (!c->client)
        return;
    const QByteArray bytes = c->client->readAll();
    // beforeTunnel records the raw handshake bytes, including bytes that have not yet been parsed.
    if (!c->tunnel && c->session->beforeTunnel.size() < kRelayRecordLimit)
        c->session->beforeTunnel += bytes;
    c->in += bytes;
    // Once the tunnel is up, every byte goes to the target unparsed.
    if (c->tunnel) {
        if (c->session->relayedToServer.size() < kRelayRecordLimit)
            c->session->relayedToServer += c->in;
        if (c->target)
            c->target->write(c->in);
        c->in.clear();
        return;
    }
    Step(c);
}

void Socks5Proxy::Step(const std::shared_ptr<Conn> &c)
{
    auto byteAt = [&](int i) { return static_cast<unsigned char>(c->in[i]); };
    // What to do once a request is complete; true when the proxy carries on.
    auto stageFault = [&](ProxyStage stage) {
        if (script_.closeAt == stage) {
            Log(QStringLiteral("session %1: closing as scripted").arg(c->session->index));
            Close(c);
            return false;
        }
        if (script_.silentAt == stage) {
            Log(QStringLiteral("session %1: silent as scripted").arg(c->session->index));
            c->silent = true;
            return false;
        }
        return true;
    };
    // The loop lets one read carry several requests. For example, a greeting, an auth request and
    // a connect request sent together are all handled in one call.
    while (!c->silent && !c->tunnel && c->client) {
        if (c->stage == ProxyStage::Greeting) {
            // Byte 1 is NMETHODS. For example, 05 01 00 gives n = 1, and 3 bytes are consumed.
            if (c->in.size() < 2 || c->in.size() < 2 + byteAt(1))
                return;
            const int n = byteAt(1);
            c->session->greeting = c->in.left(2 + n);
            c->in.remove(0, 2 + n);
            Log(QStringLiteral("session %1: greeting with %2 methods")
                    .arg(c->session->index)
                    .arg(n));
            if (!stageFault(ProxyStage::Greeting))
                return;
            const QByteArray methods = c->session->greeting.mid(2);
            QByteArray reply;
            // Order of choice: a scripted reply first, then refusal of a non-5 version, then
            // no-auth only when no user is configured, then user/password (02), and otherwise FF.
            if (script_.greetingReply) {
                reply = *script_.greetingReply;
            } else if (c->session->greeting[0] != 5) {
                reply = QByteArray("\x05\xFF", 2);
            } else if (script_.user.isEmpty() && methods.contains('\x00')) {
                reply = QByteArray("\x05\x00", 2);
            } else if (methods.contains('\x02')) {
                reply = QByteArray("\x05\x02", 2);
            } else {
                reply = QByteArray("\x05\xFF", 2);
            }
            EnqueueReply(c, reply, ProxyStage::Greeting);
            // A scripted greeting reply shorter than 2 bytes gives -1 and is handled as a refusal.
            const int method = reply.size() >= 2 ? static_cast<unsigned char>(reply[1]) : -1;
            if (method == 0) {
                c->stage = ProxyStage::Connect;
            } else if (method == 2) {
                c->stage = ProxyStage::Auth;
            } else {
                c->silent = true;
                // Only the built-in refusal closes the connection. A scripted refusal leaves it
                // open so the client's behaviour can be observed.
                if (!script_.greetingReply)
                    c->closeWhenDrained = true;
                Pump(c);
            }
        } else if (c->stage == ProxyStage::Auth) {
            // The request is VER ULEN UNAME PLEN PASSWD. For example, ulen 4 and plen 3 need 3+4+3
            // = 10 bytes.
            if (c->in.size() < 2)
                return;
            const int ulen = byteAt(1);
            if (c->in.size() < 3 + ulen)
                return;
            const int plen = byteAt(2 + ulen);
            if (c->in.size() < 3 + ulen + plen)
                return;
            c->session->authRequest = c->in.left(3 + ulen + plen);
            c->in.remove(0, 3 + ulen + plen);
            Log(QStringLiteral("session %1: user/password request").arg(c->session->index));
            if (!stageFault(ProxyStage::Auth))
                return;
            const QByteArray &req = c->session->authRequest;
            QByteArray reply;
            if (script_.authReply) {
                reply = *script_.authReply;
            } else {
                // The version byte must be 1. With no user configured, any credentials are
                // accepted.
                const bool ok = req[0] == 1 && (script_.user.isEmpty() ||
                                                (req.mid(2, ulen) == script_.user &&
                                                 req.mid(3 + ulen, plen) == script_.password));
                reply = ok ? QByteArray("\x01\x00", 2) : QByteArray("\x01\x01", 2);
            }
            EnqueueReply(c, reply, ProxyStage::Auth);
            if (reply.size() >= 2 && reply[1] == 0) {
                c->stage = ProxyStage::Connect;
            } else {
                Log(QStringLiteral("session %1: authentication refused").arg(c->session->index));
                c->silent = true;
                if (!script_.authReply)
                    c->closeWhenDrained = true; // RFC 1929: the server closes
                Pump(c);
            }
        } else {
            // Five bytes ensure the domain length byte at index 4 is present before it is read.
            if (c->in.size() < 5)
                return;
            const int atyp = byteAt(3);
            int addrLen = 0;
            if (atyp == 1)
                addrLen = 4;
            else if (atyp == 3)
                addrLen = 1 + byteAt(4);
            else if (atyp == 4)
                addrLen = 16;
            else {
                // An unknown ATYP means the request length cannot be known, so the whole buffer is
                // recorded and answered with REP 08.
                c->session->connectRequest = c->in;
                c->in.clear();
                Enqueue(c, Socks5ReplyIpv4(8, QHostAddress::AnyIPv4), true);
                c->silent = true;
                return;
            }
            // For example, the domain "abc" gives addrLen 4 and total 4+4+2 = 10.
            const int total = 4 + addrLen + 2;
            if (c->in.size() < total)
                return;
            const QByteArray req = c->in.left(total);
            c->in.remove(0, total);
            c->session->connectRequest = req;
            if (atyp == 1) {
                c->session->requestedHost =
                    QHostAddress(static_cast<quint32>(static_cast<unsigned char>(req[4])) << 24 |
                                 static_cast<unsigned char>(req[5]) << 16 |
                                 static_cast<unsigned char>(req[6]) << 8 |
                                 static_cast<unsigned char>(req[7]))
                        .toString();
            } else if (atyp == 3) {
                c->session->requestedHost = QString::fromLatin1(req.mid(5, addrLen - 1));
            } else {
                c->session->requestedHost =
                    QHostAddress(reinterpret_cast<const quint8 *>(req.constData() + 4)).toString();
            }
            c->session->requestedPort =
                static_cast<quint16>(static_cast<unsigned char>(req[total - 2]) << 8 |
                                     static_cast<unsigned char>(req[total - 1]));
            Log(QStringLiteral("session %1: connect request").arg(c->session->index));
            if (!stageFault(ProxyStage::Connect))
                return;
            // The command byte is checked only after the request is recorded and the stage faults
            // are applied.
            if (req[1] != 1) {
                Enqueue(c, Socks5ReplyIpv4(7, QHostAddress::AnyIPv4), true); // CONNECT only
                c->silent = true;
                return;
            }
            // A scripted connect reply with a non-zero REP is sent without opening any target. A
            // scripted success reply is used only after the target connects.
            if (script_.connectReply &&
                (script_.connectReply->size() < 2 || (*script_.connectReply)[1] != 0)) {
                EnqueueReply(c, *script_.connectReply, ProxyStage::Connect);
                c->silent = true;
                return;
            }
            OpenTarget(c);
            return;
        }
    }
}

void Socks5Proxy::OpenTarget(const std::shared_ptr<Conn> &c)
{
    // A scripted target replaces the destination the client asked for. The requested host and port
    // are still recorded.
    const bool scripted = !script_.targetHost.isEmpty();
    const QString host = scripted ? script_.targetHost : c->session->requestedHost;
    const quint16 port = scripted ? script_.targetPort : c->session->requestedPort;
    if (!IsLoopbackHost(host)) {
        Enqueue(c, Socks5ReplyIpv4(2, QHostAddress::AnyIPv4), true); // not allowed
        c->silent = true;
        return;
    }
    // Parsing stops here until the tunnel stands. Client bytes that arrive meanwhile wait in
    // c->in.
    c->silent = true; // nothing more to parse until the tunnel stands
    auto *t = new QTcpSocket(this);
    t->setObjectName(QStringLiteral("target"));
    c->target = t;
    connect(t, &QTcpSocket::connected, this, [this, c, t] {
        t->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // By default the reply carries the address and port of the proxy's own socket to the
        // target.
        const QByteArray reply = script_.connectReply
                                     ? *script_.connectReply
                                     : Socks5ReplyIpv4(0, t->localAddress(), t->localPort());
        if (script_.joinReplyWithServer) {
            c->awaitingJoin = true;
            c->heldReply = reply;
            // Whichever comes first, the timer or the server's first bytes, clears awaitingJoin,
            // so the held reply is sent only once.
            QTimer::singleShot(script_.joinWaitMs, this, [this, c] {
                if (!c->awaitingJoin)
                    return;
                c->awaitingJoin = false;
                Enqueue(c, c->heldReply, false);
                StartTunnel(c);
            });
            return;
        }
        EnqueueReply(c, reply, ProxyStage::Connect);
        StartTunnel(c);
    });
    connect(t, &QTcpSocket::readyRead, this, [this, c, t] {
        if (c->awaitingJoin) {
            c->awaitingJoin = false;
            // Sent unsplit, so the client gets the reply and the server bytes in a single write.
            Enqueue(c, c->heldReply + t->readAll(), false); // one write
            StartTunnel(c);
            return;
        }
        if (c->tunnel)
            Enqueue(c, t->readAll(), false);
    });
    connect(t, &QTcpSocket::errorOccurred, this, [this, c, t](QAbstractSocket::SocketError) {
        // Only a failed connect attempt is answered 05. Errors that arrive after the connection
        // stands or during the tunnel are ignored.
        if (c->tunnel || c->awaitingJoin || t->state() == QAbstractSocket::ConnectedState)
            return;
        EnqueueReply(c, Socks5ReplyIpv4(5, QHostAddress::AnyIPv4), ProxyStage::Connect); // refused
    });
    // When the server closes, any held reply is flushed first and then the remaining server bytes.
    // The client is disconnected once the queue drains.
    connect(t, &QTcpSocket::disconnected, this, [this, c, t] {
        if (c->awaitingJoin) {
            c->awaitingJoin = false;
            Enqueue(c, c->heldReply, false);
            StartTunnel(c);
        }
        if (c->tunnel)
            Enqueue(c, t->readAll(), false);
        c->closeWhenDrained = true;
        Pump(c);
        t->deleteLater();
    });
    t->connectToHost(host, port);
}

// Forwards any client bytes that arrived after the connect request and before the tunnel. These
// bytes are not subject to the record cap.
void Socks5Proxy::StartTunnel(const std::shared_ptr<Conn> &c)
{
    c->tunnel = true;
    c->session->tunnelUp = true;
    Log(QStringLiteral("session %1: tunnel up").arg(c->session->index));
    if (!c->in.isEmpty()) {
        c->session->relayedToServer += c->in;
        if (c->target)
            c->target->write(c->in);
        c->in.clear();
    }
}

void Socks5Proxy::EnqueueReply(const std::shared_ptr<Conn> &c, const QByteArray &bytes,
                               ProxyStage stage)
{
    // Only the first piece carries the late delay. Later pieces use the split delay.
    const bool late = script_.lateAt == stage;
    if (late)
        Log(QStringLiteral("session %1: answering %2 ms late")
                .arg(c->session->index)
                .arg(script_.lateMs));
    Enqueue(c, bytes, true, late ? script_.lateMs : 0);
}

void Socks5Proxy::Enqueue(const std::shared_ptr<Conn> &c, const QByteArray &bytes, bool split,
                          int delayFirstMs)
{
    if (bytes.isEmpty())
        return;
    // For example, splitBytes 3 on a 10-byte reply gives pieces of 3, 3, 3 and 1. The first piece
    // waits delayFirstMs, and the others wait splitDelayMs each.
    const int piece = split && script_.splitBytes > 0 ? script_.splitBytes : bytes.size();
    for (int at = 0; at < bytes.size(); at += piece)
        c->out.push_back({bytes.mid(at, piece), at > 0 ? script_.splitDelayMs : delayFirstMs});
    Pump(c);
}

void Socks5Proxy::Pump(const std::shared_ptr<Conn> &c)
{
    // While a timer is pending, new pieces only queue up, so nothing overtakes a delayed piece.
    if (c->timerPending)
        return;
    while (!c->out.empty()) {
        Conn::Piece &p = c->out.front();
        if (p.delayBefore > 0) {
            const int delay = p.delayBefore;
            // The delay is cleared before the timer starts, so the next Pump writes this piece
            // instead of waiting again.
            p.delayBefore = 0;
            c->timerPending = true;
            QTimer::singleShot(delay, this, [this, c] {
                c->timerPending = false;
                Pump(c);
            });
            return;
        }
        if (c->client) {
            c->client->write(p.bytes);
            c->client->flush();
        }
        c->out.pop_front();
    }
    // Disconnecting only after the queue is empty lets a final refusal reach the client before the
    // close.
    if (c->closeWhenDrained && c->client)
        c->client->disconnectFromHost();
}

// The target is aborted at once, while the client gets a graceful close that first writes out what
// was already sent to the socket.
void Socks5Proxy::Close(const std::shared_ptr<Conn> &c)
{
    if (c->target)
        c->target->abort();
    if (c->client)
        c->client->disconnectFromHost();
    c->silent = true;
}

void Socks5Proxy::Log(const QString &line)
{
    if (log_)
        log_(line);
}

} // namespace peers
