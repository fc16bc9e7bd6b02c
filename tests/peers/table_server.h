#pragma once
// A scripted table server on 127.0.0.1 for tests and for use by hand: sends given blocks at
// given moments, records every 272-byte block it receives with its time of arrival, and can
// drop the link, refuse connections or stay silent.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace peers {

struct ReceivedBlock
{
    int connection = 0; // 1 for the first connection accepted, 2 for the next, ...
    qint64 atMs = 0;    // since the server was made
    QByteArray bytes;   // 272 bytes
    int Instruction() const;
};

struct ServerRule
{
    enum class Trigger { Accept, Instruction };
    enum class Action { Send, Drop };
    Trigger trigger = Trigger::Accept;
    int instruction = 0; // the received instruction that triggers the rule
    int delayMs = 0;     // after the trigger
    Action action = Action::Send;
    QByteArray bytes; // what Send writes (normally one block; any bytes go)
};

// Parses the script format (ScriptHelp()) into rules; false with a message on a bad line.
bool ParseServerScript(const QString &text, std::vector<ServerRule> *rules, QString *error);
const char *ScriptHelp();

class TableServer final : public QObject
{
    Q_OBJECT

public:
    explicit TableServer(QObject *parent = nullptr);
    ~TableServer() override;

    bool Listen(quint16 port = 0);
    quint16 Port() const { return port_; }

    // Rules fire on every connection (Accept) or on every received block of the instruction.
    void AddRule(const ServerRule &rule) { rules_.push_back(rule); }
    void SendOnAccept(const QByteArray &bytes, int delayMs = 0);
    void SendOnInstruction(int instruction, const QByteArray &bytes, int delayMs = 0);
    void DropOnInstruction(int instruction, int delayMs = 0);
    void DropAfterAccept(int delayMs);
    void ClearRules() { rules_.clear(); }

    // Answers a login (18) with an accepting login reply and a reconnection (28) with an
    // accepting reconnection reply (29).
    void SetAcceptLogin(bool on, int turnSeconds = 20, const QByteArray &pageName = {});
    // Accepts and records but sends nothing at all (no rule, no login reply).
    void SetSilent(bool on) { silent_ = on; }
    // While refusing, the port is closed and connections to it are refused.
    bool SetRefusing(bool on);

    // Writes to the newest open connection; false when there is none.
    bool Send(const QByteArray &bytes);
    // Ends every open connection: an orderly close, or a reset.
    void DropLink(bool reset = false);

    int ConnectionsAccepted() const { return accepted_; }
    int OpenConnections() const;
    const std::vector<ReceivedBlock> &Received() const { return received_; }
    std::vector<ReceivedBlock> ReceivedWith(int instruction) const;
    // Bytes of a connection that did not make a whole block when it ended (or so far).
    QByteArray PartialBytes(int connection) const;
    void ClearReceived() { received_.clear(); }

    bool WaitForConnections(int count, int timeoutMs);
    bool WaitForBlocks(int count, int timeoutMs);
    bool WaitForInstruction(int instruction, int timeoutMs);
    qint64 ElapsedMs() const { return clock_.elapsed(); }

    // Lines for a log (never the content of a block: the login block holds the credential).
    void SetLog(std::function<void(const QString &)> log) { log_ = std::move(log); }

private:
    struct Conn;
    void Accept();
    void Read(const std::shared_ptr<Conn> &c);
    void Fire(const std::shared_ptr<Conn> &c, ServerRule::Trigger trigger, int instruction);
    void Run(const std::shared_ptr<Conn> &c, const ServerRule &rule);
    void Log(const QString &line);

    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    QElapsedTimer clock_;
    std::vector<ServerRule> rules_;
    bool acceptLogin_ = false;
    int turnSeconds_ = 20;
    QByteArray pageName_;
    bool silent_ = false;
    int accepted_ = 0;
    std::vector<std::shared_ptr<Conn>> conns_;
    std::vector<ReceivedBlock> received_;
    std::function<void(const QString &)> log_;
};

} // namespace peers
