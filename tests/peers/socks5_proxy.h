#pragma once
// A scripted SOCKS5 proxy (RFC 1928, user/password of RFC 1929) on 127.0.0.1 for fault tests:
// it relays normally or answers with the faults a script names, and records what each client
// sent in the handshake. The recorded user/password request holds the password: tests may
// compare it, nothing here ever logs it.
//
// It relays only to loopback: to the script's target when one is set, else to the address the
// client asks for when that is a loopback address ("not allowed", reply 2, otherwise).
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTcpServer;

namespace peers {

enum class ProxyStage { Greeting, Auth, Connect };

struct ProxyScript
{
    // Credentials the proxy asks for; with an empty user it asks for none (method 0) when the
    // client offers that, and takes any credentials when the client insists on method 2.
    QByteArray user;
    QByteArray password;

    // Replies sent in place of the normal one. The proxy then goes on as the reply says: a
    // second byte 0 (and 2 for the greeting) leads to the next step; anything else leaves the
    // connection open and silent, so a test sees whether the client closes it.
    std::optional<QByteArray> greetingReply;
    std::optional<QByteArray> authReply;
    std::optional<QByteArray> connectReply;

    // At this stage the proxy records the request and says nothing / closes the connection.
    std::optional<ProxyStage> silentAt;
    std::optional<ProxyStage> closeAt;

    // The reply at this stage goes out lateMs after the request has come (a proxy whose own
    // connect to a dead server takes its time); the session then goes on as usual.
    std::optional<ProxyStage> lateAt;
    int lateMs = 4000;

    // Every reply goes out in pieces of this many bytes, splitDelayMs apart (0: whole).
    int splitBytes = 0;
    int splitDelayMs = 40;

    // The connect reply waits for the server's first bytes and goes out in one write with them
    // (alone after joinWaitMs when the server says nothing).
    bool joinReplyWithServer = false;
    int joinWaitMs = 2000;

    // Written to the client as soon as its connection is accepted, before anything is read
    // (a proxy that speaks first). The session then goes on as usual.
    QByteArray writeFirst;

    // Where every CONNECT goes, whatever the client asked for.
    QString targetHost;
    quint16 targetPort = 0;
};

// Applies a named fault (ProxyFaultHelp()) to the script; false for an unknown name.
bool ApplyProxyFault(const QString &name, ProxyScript *script);
const char *ProxyFaultHelp();

// Connect replies of each address type.
QByteArray Socks5ReplyIpv4(int rep, const QHostAddress &address = QHostAddress::LocalHost,
                           quint16 port = 0);
QByteArray Socks5ReplyDomain(int rep, const QByteArray &name, quint16 port = 0);
QByteArray Socks5ReplyIpv6(int rep, const QHostAddress &address = QHostAddress::LocalHostIPv6,
                           quint16 port = 0);

struct ProxySession
{
    int index = 0;
    QByteArray greeting;       // VER NMETHODS METHODS
    QByteArray authRequest;    // VER ULEN UNAME PLEN PASSWD (holds the password)
    QByteArray connectRequest; // VER CMD RSV ATYP DST.ADDR DST.PORT
    QString requestedHost;     // from the connect request
    quint16 requestedPort = 0;
    QByteArray beforeTunnel; // every byte the client sent before the tunnel stood
    bool tunnelUp = false;
    bool clientClosed = false;
    qint64 clientClosedAtMs = -1;
    QByteArray relayedToServer; // the client's bytes after the tunnel stood
};

class Socks5Proxy final : public QObject
{
    Q_OBJECT

public:
    explicit Socks5Proxy(QObject *parent = nullptr);
    ~Socks5Proxy() override;

    bool Listen(quint16 port = 0);
    // Takes no further connection; the sessions it has go on. Port() stays the port it had, for
    // a NeverAccepting to take over.
    void StopListening();
    quint16 Port() const { return port_; }
    void SetScript(const ProxyScript &script) { script_ = script; }

    const std::vector<std::shared_ptr<ProxySession>> &Sessions() const { return sessions_; }
    bool WaitForSessions(int count, int timeoutMs);
    qint64 ElapsedMs() const { return clock_.elapsed(); }

    void SetLog(std::function<void(const QString &)> log) { log_ = std::move(log); }

private:
    struct Conn;
    void Accept();
    void ReadClient(const std::shared_ptr<Conn> &c);
    void Step(const std::shared_ptr<Conn> &c);
    void OpenTarget(const std::shared_ptr<Conn> &c);
    void Reply(const std::shared_ptr<Conn> &c, const QByteArray &bytes);
    void StartTunnel(const std::shared_ptr<Conn> &c);
    // The reply of stage goes out late when the script says so.
    void EnqueueReply(const std::shared_ptr<Conn> &c, const QByteArray &bytes, ProxyStage stage);
    void Enqueue(const std::shared_ptr<Conn> &c, const QByteArray &bytes, bool split,
                 int delayFirstMs = 0);
    void Pump(const std::shared_ptr<Conn> &c);
    void Close(const std::shared_ptr<Conn> &c);
    void Log(const QString &line);

    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    ProxyScript script_;
    std::vector<std::shared_ptr<ProxySession>> sessions_;
    std::vector<std::shared_ptr<Conn>> conns_;
    QElapsedTimer clock_;
    std::function<void(const QString &)> log_;
};

} // namespace peers
