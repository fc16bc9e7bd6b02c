#include "never_accepting.h"

#include "wait.h"

#include <QHostAddress>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

NeverAccepting::NeverAccepting(quint16 port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0)
        return;
    // The connections a closed listener accepted on the port may still be open.
    const int reuse = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    // getsockname reads back the port the system chose when 0 was asked for.
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len) != 0 || ::listen(fd_, 0) != 0)
        return;
    port_ = ntohs(addr.sin_port);
    for (int i = 0; i < 3; ++i) {
        fillers_.push_back(std::make_unique<QTcpSocket>());
        fillers_.back()->connectToHost(QHostAddress::LocalHost, port_);
    }
    peers::RunEventsFor(300);
}

NeverAccepting::~NeverAccepting()
{
    if (fd_ >= 0)
        ::close(fd_);
}
