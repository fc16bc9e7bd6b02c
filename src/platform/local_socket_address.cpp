/*
 * Builds the socket address once, in the constructor. A path whose encoded form fits is used as it
 * is. A longer one is reached by opening its folder with O_PATH and naming the socket through that
 * descriptor under /proc/self/fd. The object owns the descriptor: a move hands it over and leaves
 * the source empty and invalid, and Release closes it and clears the address.
 */
#include "platform/local_socket_address.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace platform {

// Fill relies on this: an address of at most kLocalSocketPathMax bytes always leaves room for the
// terminating zero that the zeroed struct provides.
static_assert(sizeof(sockaddr_un::sun_path) == kLocalSocketPathMax + 1);

LocalSocketAddress::LocalSocketAddress(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // An empty path, or one that does not encode, leaves the object invalid.
    if (encoded.isEmpty())
        return;
    if (encoded.size() <= kLocalSocketPathMax) {
        address_ = encoded;
        return;
    }
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    folderFd_ =
        ::open(QFile::encodeName(info.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return;
    // For example, descriptor 5 and the name s give /proc/self/fd/5/s.
    const QByteArray viaFolder = "/proc/self/fd/" + QByteArray::number(folderFd_) + '/' + name;
    // A name too long even through the folder closes the descriptor again and leaves the object
    // invalid.
    if (viaFolder.size() > kLocalSocketPathMax) {
        Release();
        return;
    }
    address_ = viaFolder;
}

LocalSocketAddress::~LocalSocketAddress()
{
    Release();
}

LocalSocketAddress::LocalSocketAddress(LocalSocketAddress &&other) noexcept
    : folderFd_(std::exchange(other.folderFd_, -1)), address_(std::move(other.address_))
{
    // Cleared so that the moved-from object reports not valid.
    other.address_.clear();
}

LocalSocketAddress &LocalSocketAddress::operator=(LocalSocketAddress &&other) noexcept
{
    if (this != &other) {
        Release();
        folderFd_ = std::exchange(other.folderFd_, -1);
        address_ = std::move(other.address_);
        other.address_.clear();
    }
    return *this;
}

QString LocalSocketAddress::Text() const
{
    return QFile::decodeName(address_);
}

bool LocalSocketAddress::Fill(sockaddr_un &addr) const
{
    if (!IsValid())
        return false;
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, address_.constData(), std::size_t(address_.size()));
    return true;
}

void LocalSocketAddress::Release()
{
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = -1;
    address_.clear();
}

} // namespace platform
