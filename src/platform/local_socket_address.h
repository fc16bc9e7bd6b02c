#pragma once
// The address by which a local socket in a folder is bound or connected to. A sockaddr_un
// holds at most 107 bytes of path; a socket whose path is longer is reached through a
// descriptor of its folder, as /proc/self/fd/<fd>/<name>, so a folder of any length works. The
// descriptor is held, and the address valid, while this object lives.
#include <QByteArray>
#include <QString>

struct sockaddr_un;

namespace platform {

inline constexpr int kLocalSocketPathMax = 107;

class LocalSocketAddress
{
public:
    LocalSocketAddress() = default;
    explicit LocalSocketAddress(const QString &path);
    ~LocalSocketAddress();
    LocalSocketAddress(LocalSocketAddress &&other) noexcept;
    LocalSocketAddress &operator=(LocalSocketAddress &&other) noexcept;
    LocalSocketAddress(const LocalSocketAddress &) = delete;
    LocalSocketAddress &operator=(const LocalSocketAddress &) = delete;

    // False when the socket cannot be addressed: its folder cannot be opened.
    bool IsValid() const { return !address_.isEmpty(); }
    // The path itself when it fits, else the one through the folder's descriptor.
    QByteArray Encoded() const { return address_; }
    QString Text() const;
    // Fills addr; false when not valid.
    bool Fill(sockaddr_un &addr) const;

private:
    void Release();

    int folderFd_ = -1;
    QByteArray address_;
};

} // namespace platform
