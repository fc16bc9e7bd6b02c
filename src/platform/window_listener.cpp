#include "platform/window_listener.h"

#include "platform/signal_scope.h"

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace platform {

struct WindowListener::Connection
{
    GuardedPtr guard = std::make_shared<GuardedObject>();
    bool serving = false;
    bool peerGone = false;
    QByteArray pending; // taken from the socket, not yet handled
    QLocalSocket *Sock() const { return static_cast<QLocalSocket *>(guard->object); }
};

namespace {

std::map<QString, WindowListener *> &Registry()
{
    static std::map<QString, WindowListener *> listeners;
    return listeners;
}

// True when something accepts connections on the socket file.
bool SomeoneListens(const LocalSocketAddress &address)
{
    sockaddr_un addr{};
    if (!address.Fill(addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // EAGAIN: a full backlog, which only a live listener has.
    const bool live = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 ||
                      errno == EAGAIN;
    ::close(fd);
    return live;
}

bool SameUser(qintptr fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return len == sizeof cred && cred.uid == ::geteuid();
}

// The socket, and the temporary folder Qt binds it in before moving it into place, are made
// with the umask. The runtime folder is already closed to others, so 077 takes nothing more
// from them; a umask that took the owner's bits too would leave a socket nobody can use.
bool ListenOwnerOnly(QLocalServer &server, const QString &name)
{
    const mode_t old = ::umask(077);
    const bool listening = server.listen(name);
    ::umask(old);
    return listening;
}

QByteArray Le32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

WindowListener *LocalListenerForPath(const QString &path)
{
    const auto it = Registry().find(path);
    return it == Registry().end() ? nullptr : it->second;
}

WindowListener::WindowListener(QObject *parent) : QObject(parent) {}

WindowListener::~WindowListener()
{
    Stop();
}

bool WindowListener::Listen(const QString &caption)
{
    Stop();
    error_.clear();
    const QString path = WindowSocketPath(caption);
    if (path.isEmpty()) {
        error_ = QStringLiteral("the runtime folder cannot be used");
        return false;
    }
    if (LocalListenerForPath(path)) {
        error_ = QStringLiteral("this program already listens under the caption");
        return false;
    }
    LocalSocketAddress address(path);
    if (!address.IsValid()) {
        error_ = QStringLiteral("the socket's path is longer than %1 bytes and cannot be "
                                "reached through /proc/self/fd")
                     .arg(kLocalSocketPathMax);
        return false;
    }
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st
    {};
    if (::lstat(encoded.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error_ = QStringLiteral("something that is not a socket is in the way");
            return false;
        }
        if (SomeoneListens(address)) {
            error_ = QStringLiteral("another window already listens under the caption");
            return false;
        }
        // Left behind by a listener that has gone.
        if (::unlink(encoded.constData()) != 0) {
            error_ = QStringLiteral("the socket left behind cannot be removed: ") +
                     QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!ListenOwnerOnly(*server, address.Text())) {
        error_ = QStringLiteral("the socket cannot be made: ") + server->errorString();
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &WindowListener::Accept);
    server_ = server;
    caption_ = caption;
    path_ = path;
    address_ = std::move(address);
    Registry()[path] = this;
    return true;
}

void WindowListener::Stop()
{
    if (server_) {
        Registry().erase(path_);
        server_->close(); // removes the socket file
        delete server_;
        server_ = nullptr;
    }
    address_ = LocalSocketAddress();
    const std::vector<ConnectionPtr> open = std::move(connections_);
    connections_.clear();
    for (const ConnectionPtr &c : open)
        Drop(c);
    caption_.clear();
    path_.clear();
}

bool WindowListener::IsListening() const
{
    return server_ && server_->isListening();
}

std::uint32_t WindowListener::Deliver(const WindowMessage &m)
{
    const Handler handler = handler_;
    return handler ? handler(m) : 0;
}

void WindowListener::Accept()
{
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket *s = server_->nextPendingConnection();
        if (!s)
            break;
        s->setParent(nullptr);
        if (!SameUser(s->socketDescriptor())) {
            s->abort();
            delete s;
            continue;
        }
        auto c = std::make_shared<Connection>();
        c->guard->object = s;
        connect(s, &QLocalSocket::readyRead, this, [this, c] {
            SignalScope scope(c->guard);
            Serve(c);
        });
        connect(s, &QLocalSocket::disconnected, this, [this, c] {
            SignalScope scope(c->guard);
            PeerGone(c);
        });
        connections_.push_back(c);
    }
}

void WindowListener::Serve(const ConnectionPtr &c)
{
    if (c->serving)
        return;
    QPointer<WindowListener> self(this);
    c->serving = true;
    Take(c);
    while (!c->guard->retired && c->pending.size() >= kFrameSize) {
        const std::optional<WindowMessage> m = DecodeFrame(c->pending.left(kFrameSize));
        c->pending.remove(0, kFrameSize);
        if (!m)
            continue; // unknown kind
        const std::uint32_t result = Deliver(*m);
        if (!self)
            return;
        if (c->guard->retired)
            break;
        if (m->kind == FrameKind::Send)
            Answer(c, result);
        Take(c);
    }
    c->serving = false;
    if (c->peerGone && !c->guard->retired) {
        // A short rest of a frame is dropped with the connection.
        connections_.erase(std::remove(connections_.begin(), connections_.end(), c),
                           connections_.end());
        Drop(c);
    }
}

void WindowListener::Take(const ConnectionPtr &c)
{
    if (QLocalSocket *s = c->Sock())
        c->pending += s->readAll();
}

void WindowListener::Answer(const ConnectionPtr &c, std::uint32_t result)
{
    // A write to a peer that has gone fails, and the socket is aborted with whatever it still
    // holds: everything that has arrived is taken first, and a peer seen gone gets no answer.
    // The polls may run the socket's signals; Serve is not re-entered meanwhile, and the peer's
    // going only marks the connection.
    QLocalSocket *s = c->Sock();
    while (s && !c->guard->retired && s->state() == QLocalSocket::ConnectedState &&
           s->waitForReadyRead(0))
        Take(c);
    Take(c);
    s = c->Sock();
    if (!s || c->guard->retired || c->peerGone || s->state() != QLocalSocket::ConnectedState)
        return;
    s->write(Le32(result));
    s->flush();
    Take(c);
}

void WindowListener::PeerGone(const ConnectionPtr &c)
{
    // Frames the peer wrote before it went still count: they are served first.
    c->peerGone = true;
    Serve(c);
}

void WindowListener::Drop(const ConnectionPtr &c)
{
    if (QLocalSocket *s = c->Sock()) {
        QObject::disconnect(s, nullptr, this, nullptr);
        s->abort();
    }
    RetireGuarded(c->guard);
}

} // namespace platform
