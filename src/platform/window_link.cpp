/*
 * Client side of the window message link. A caption is hashed into a socket path in the runtime
 * folder, a message is packed into a 16-byte frame, and WriteFrame sends it on a connection kept
 * per path in the Connections cache, so posts to one window keep their order. A send then reads
 * the 4-byte answer on that same descriptor and drops the connection when none arrives in time; a
 * listener in this process is called directly instead.
 */
#include "platform/window_link.h"

#include "platform/local_socket_address.h"
#include "platform/runtime_dir.h"
#include "platform/window_listener.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLatin1Char>

#include <cerrno>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// Byte i takes bits 8i to 8i+7, least significant first: 0x0112 becomes 12 01 00 00.
void PutLe32(char *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetLe32(const char *p)
{
    std::uint32_t v = 0;
    // Reads from the last byte down, so the first byte ends up lowest, the inverse of PutLe32.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

int Remaining(const QElapsedTimer &timer, int timeoutMs)
{
    // Never negative: a time-out already passed gives 0, which every caller treats as out of time.
    const qint64 left = timeoutMs - timer.elapsed();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A busy listener's backlog can be full for a moment; a connect is tried this long.
constexpr int kConnectTimeoutMs = 500;
// Total time a write may wait for room in the socket's send buffer.
constexpr int kWriteTimeoutMs = 1000;

int ConnectTo(const QByteArray &path)
{
    const LocalSocketAddress address(QFile::decodeName(path));
    sockaddr_un addr{};
    if (!address.Fill(addr))
        return -1;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Non-blocking, so connecting to a socket with a full backlog fails at once with EAGAIN;
        // the failed socket is closed and a new one tried every 5 ms until kConnectTimeoutMs has
        // passed.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0)
            return fd;
        const int err = errno;
        ::close(fd);
        if (err != EAGAIN || Remaining(timer, kConnectTimeoutMs) == 0)
            return -1;
        ::usleep(5000);
    }
}

// True while the other end is there and has sent nothing we did not ask for.
bool Healthy(int fd)
{
    char b;
    // Only a peek that would block means healthy: 0 (peer closed), waiting unasked bytes such as a
    // late answer, or any other error all make Get replace the connection.
    const ssize_t r = ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

bool WriteAll(int fd, const char *data, size_t size)
{
    QElapsedTimer timer;
    timer.start();
    while (size > 0) {
        // MSG_NOSIGNAL keeps a gone peer from raising SIGPIPE; a partial send advances and loops,
        // and a full buffer waits in poll for the time left.
        const ssize_t w = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            data += w;
            size -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const int left = Remaining(timer, kWriteTimeoutMs);
            if (left == 0 || ::poll(&p, 1, left) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

bool ReadExactly(int fd, char *data, size_t size, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        const int left = Remaining(timer, timeoutMs);
        if (left == 0)
            return false;
        const int n = ::poll(&p, 1, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // recv may return fewer bytes than asked, so the loop runs until size reaches 0; 0 from
        // recv means the peer closed and fails the read.
        const ssize_t r = ::recv(fd, data, size, MSG_DONTWAIT);
        if (r > 0) {
            data += r;
            size -= static_cast<size_t>(r);
        } else if (r == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return false;
        }
    }
    return true;
}

// One open connection per window, so that posts to a window keep their order.
class Connections
{
public:
    ~Connections()
    {
        for (const auto &[path, fd] : fds_)
            ::close(fd);
    }

    // A kept descriptor is reused only while Healthy; otherwise it is closed and a fresh
    // connection is made, cached only when the connect succeeded.
    int Get(const QByteArray &path)
    {
        const auto it = fds_.find(path);
        if (it != fds_.end()) {
            if (Healthy(it->second))
                return it->second;
            ::close(it->second);
            fds_.erase(it);
        }
        const int fd = ConnectTo(path);
        if (fd >= 0)
            fds_[path] = fd;
        return fd;
    }

    void Drop(const QByteArray &path)
    {
        const auto it = fds_.find(path);
        if (it != fds_.end()) {
            ::close(it->second);
            fds_.erase(it);
        }
    }

private:
    std::map<QByteArray, int> fds_;
};

Connections &Cache()
{
    // Made on first use; its destructor closes every kept descriptor at normal process exit.
    static Connections connections;
    return connections;
}

// Writes the frame on the window's connection, trying a fresh connection once when the kept
// one has gone meanwhile. Returns the descriptor it was written on, or -1.
int WriteFrame(const QByteArray &path, const QByteArray &frame)
{
    // Two attempts: the first may use a kept connection whose peer has gone, and dropping it makes
    // the second connect afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = Cache().Get(path);
        if (fd < 0)
            return -1;
        if (WriteAll(fd, frame.constData(), static_cast<size_t>(frame.size())))
            return fd;
        Cache().Drop(path);
    }
    return -1;
}

WindowListener *LiveLocalListener(const QString &path)
{
    WindowListener *l = LocalListenerForPath(path);
    // A listener of this process that is registered but no longer listening counts as absent.
    return l && l->IsListening() ? l : nullptr;
}

} // namespace

QByteArray EncodeFrame(const WindowMessage &m)
{
    QByteArray bytes(kFrameSize, '\0');
    PutLe32(bytes.data(), static_cast<std::uint32_t>(m.kind));
    PutLe32(bytes.data() + 4, m.message);
    PutLe32(bytes.data() + 8, m.wParam);
    PutLe32(bytes.data() + 12, m.lParam);
    return bytes;
}

std::optional<WindowMessage> DecodeFrame(const QByteArray &bytes)
{
    // The size is checked first, so the four 4-byte reads below stay within the 16 bytes; an
    // unknown kind is rejected.
    if (bytes.size() != kFrameSize)
        return std::nullopt;
    const std::uint32_t kind = GetLe32(bytes.constData());
    if (kind != static_cast<std::uint32_t>(FrameKind::Post) &&
        kind != static_cast<std::uint32_t>(FrameKind::Send))
        return std::nullopt;
    WindowMessage m;
    m.kind = static_cast<FrameKind>(kind);
    m.message = GetLe32(bytes.constData() + 4);
    m.wParam = GetLe32(bytes.constData() + 8);
    m.lParam = GetLe32(bytes.constData() + 12);
    return m;
}

QString WindowSocketName(const QString &caption)
{
    // Only hex digits of the digest enter the name, so no character of the caption reaches the
    // path.
    const QByteArray digest =
        QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("wnd-") + QString::fromLatin1(digest);
}

QString WindowSocketPath(const QString &caption)
{
    const QString dir = RuntimeDir();
    if (dir.isEmpty())
        return {};
    return dir + QLatin1Char('/') + WindowSocketName(caption);
}

bool FindWindowByCaption(const QString &caption)
{
    const QString path = WindowSocketPath(caption);
    if (path.isEmpty())
        return false;
    if (LiveLocalListener(path))
        return true;
    // Connecting also keeps the connection in the cache for later posts to the same window.
    return Cache().Get(QFile::encodeName(path)) >= 0;
}

bool PostWindowMessage(const QString &caption, std::uint32_t message, std::uint32_t wParam,
                       std::uint32_t lParam)
{
    const QString path = WindowSocketPath(caption);
    if (path.isEmpty())
        return false;
    const QByteArray frame = EncodeFrame({FrameKind::Post, message, wParam, lParam});
    return WriteFrame(QFile::encodeName(path), frame) >= 0;
}

std::optional<std::uint32_t> SendWindowMessage(const QString &caption, std::uint32_t message,
                                               std::uint32_t wParam, std::uint32_t lParam,
                                               int timeoutMs)
{
    const QString path = WindowSocketPath(caption);
    if (path.isEmpty())
        return std::nullopt;
    const WindowMessage m{FrameKind::Send, message, wParam, lParam};
    // A window of this process is called synchronously on this thread, bypassing the socket, so
    // timeoutMs does not apply.
    if (WindowListener *local = LiveLocalListener(path))
        return local->Deliver(m);
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = WriteFrame(encoded, EncodeFrame(m));
    if (fd < 0)
        return std::nullopt;
    char answer[4];
    if (!ReadExactly(fd, answer, sizeof answer, timeoutMs)) {
        // A late answer must not be taken for the answer to the next send.
        Cache().Drop(encoded);
        return std::nullopt;
    }
    return GetLe32(answer);
}

std::optional<std::uint32_t> RestoreWindowByCaption(const QString &caption)
{
    return SendWindowMessage(caption, kWmSysCommand, kScRestore);
}

std::optional<std::uint32_t> MinimizeWindowByCaption(const QString &caption)
{
    return SendWindowMessage(caption, kWmSysCommand, kScMinimize);
}

} // namespace platform
