#pragma once
// A real SOCKS5 server for tests: Debian's microsocks on a free loopback port with
// user/password authentication. Stopped (and waited for) when the object goes.
#include <QProcess>
#include <QString>

#include <memory>

namespace peers {

class MicroSocks
{
public:
    MicroSocks();
    ~MicroSocks();
    MicroSocks(const MicroSocks &) = delete;
    MicroSocks &operator=(const MicroSocks &) = delete;

    // The installed program, or empty.
    static QString Program();

    // Starts it on 127.0.0.1 (an empty user: without authentication) and waits (at most timeoutMs)
    // until it accepts connections.
    bool Start(const QString &user, const QString &password, int timeoutMs = 5000);
    void Stop();
    quint16 Port() const { return port_; }
    bool Running() const;

private:
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
};

} // namespace peers
