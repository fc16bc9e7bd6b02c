#pragma once
// A listening socket whose accept queue is full takes no further connection: a connection to
// it stays half made until the client's bound runs out. It listens on 127.0.0.1, on the given
// port (one a closed listener of this process left, say a proxy that stopped listening) or on a
// free one. Port() is 0 where it could not be made.
#include <QTcpSocket>
#include <QtGlobal>

#include <memory>
#include <vector>

class NeverAccepting
{
public:
    explicit NeverAccepting(quint16 port = 0);
    ~NeverAccepting();
    NeverAccepting(const NeverAccepting &) = delete;
    NeverAccepting &operator=(const NeverAccepting &) = delete;
    quint16 Port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::vector<std::unique_ptr<QTcpSocket>> fillers_;
};
