/*
 * Talks to the link with plain POSIX sockets rather than Qt's. Frames are built from little-endian
 * words, RawClient connects and reads with bounded polls, and two helpers leave a socket file
 * either with no listener or with one that never accepts.
 */
#include "link_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace linktest {
namespace {

bool Address(const QString &path, sockaddr_un *addr)
{
    const QByteArray p = QFile::encodeName(path);
    // A path of sizeof sun_path bytes or more is refused, so the zeroed buffer keeps its
    // terminating zero. A client or listener given such a path keeps fd_ at -1.
    if (static_cast<size_t>(p.size()) >= sizeof addr->sun_path)
        return false;
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, p.constData(), static_cast<size_t>(p.size()));
    return true;
}

} // namespace

QByteArray Le32(std::uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
}

QByteArray RawFrame(std::uint32_t kind, std::uint32_t message, std::uint32_t wParam,
                    std::uint32_t lParam)
{
    // RawFrame(2, 0x10) is 16 bytes: 02 00 00 00, 10 00 00 00, then eight zero bytes.
    return Le32(kind) + Le32(message) + Le32(wParam) + Le32(lParam);
}

RawClient::RawClient(const QString &path)
{
    sockaddr_un addr;
    if (!Address(path, &addr))
        return;
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient()
{
    Close();
}

bool RawClient::Write(const QByteArray &bytes)
{
    if (fd_ < 0)
        return false;
    // MSG_NOSIGNAL makes a write to a closed peer return false instead of raising SIGPIPE. A short
    // write also returns false.
    return ::send(fd_, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
           bytes.size();
}

QByteArray RawClient::Read(int n, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (fd_ >= 0 && out.size() < n) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        // Events run between 1 ms polls, so a listener in this process can answer. The loop stops
        // early, returning what it has, on end of stream, on an error or at the deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 1) <= 0)
            continue;
        char buf[64];
        const ssize_t r = ::recv(fd_, buf, std::min<size_t>(sizeof buf, n - out.size()), 0);
        if (r <= 0)
            break;
        out.append(buf, static_cast<qsizetype>(r));
    }
    return out;
}

void RawClient::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool MakeStaleSocketFile(const QString &path)
{
    sockaddr_un addr;
    if (!Address(path, &addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    // The file is closed but not unlinked, so it stays in place and a connect to it is refused.
    if (fd >= 0)
        ::close(fd); // the file stays, nobody listens on it
    return ok;
}

SilentListener::SilentListener(const QString &path)
{
    sockaddr_un addr;
    if (!Address(path, &addr))
        return;
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // With a backlog of 8, connections queue in the kernel, but nothing ever accepts or reads
    // them.
    if (fd_ >= 0 && (::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
                     ::listen(fd_, 8) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
}

SilentListener::~SilentListener()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace linktest
