#pragma once
// A listening socket whose accept queue is full takes no further connection: a connection to
// it stays half made until the client's bound runs out. Port() is 0 where it could not be made.
#include <QTcpSocket>
#include <QtGlobal>

#include <memory>
#include <vector>

class NeverAccepting
{
public:
    NeverAccepting();
    ~NeverAccepting();
    NeverAccepting(const NeverAccepting &) = delete;
    NeverAccepting &operator=(const NeverAccepting &) = delete;
    quint16 Port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::vector<std::unique_ptr<QTcpSocket>> fillers_;
};
