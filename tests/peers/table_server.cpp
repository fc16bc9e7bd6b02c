#include "table_server.h"

#include "blocks.h"
#include "wait.h"

#include <QHostAddress>
#include <QLatin1Char>
#include <QLatin1String>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>
#include <sys/socket.h>

namespace peers {

int ReceivedBlock::Instruction() const
{
    return InstructionOf(bytes);
}

// index counts from 1 in accept order; sock is a QPointer, so it reads null once the socket has
// been deleted; pending holds the bytes not yet making a full block; open turns false on
// disconnect.
struct TableServer::Conn
{
    int index = 0;
    QPointer<QTcpSocket> sock;
    QByteArray pending;
    bool open = true;
};

const char *ScriptHelp()
{
    return "A script has one rule a line ('#' starts a comment):\n"
           "  accept [after MS] send BLOCK     on each connection, MS ms after it is accepted\n"
           "  accept [after MS] drop\n"
           "  recv N [after MS] send BLOCK     each time a block with instruction N arrives\n"
           "  recv N [after MS] drop\n";
}

// Appends one rule for each non-empty line and stops at the first bad line with "line N: why" (N
// counts from 1); rules from earlier lines stay in *rules. Empty text returns true and adds
// nothing.
bool ParseServerScript(const QString &text, std::vector<ServerRule> *rules, QString *error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // A '#' starts a comment only when an even number of quotes comes before it, so `send
        // "a#b"` keeps its '#'. Only the first '#' is looked at: when it lies inside quotes, the
        // line is kept whole.
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0 && line.left(hash).count(QLatin1Char('"')) % 2 == 0)
            line = line.left(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        auto fail = [&](const QString &why) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ServerRule rule;
        qsizetype used = 0;
        // QStringList::value gives an empty string past the end, so a short line reaches an error
        // branch instead of indexing out of range.
        if (words.value(0) == QLatin1String("accept")) {
            rule.trigger = ServerRule::Trigger::Accept;
            used = 1;
        } else if (words.value(0) == QLatin1String("recv")) {
            bool ok = false;
            rule.trigger = ServerRule::Trigger::Instruction;
            rule.instruction = words.value(1).toInt(&ok);
            if (!ok || rule.instruction < 0 || rule.instruction > 255)
                return fail(QStringLiteral("recv needs an instruction number"));
            used = 2;
        } else {
            return fail(QStringLiteral("a rule starts with accept or recv"));
        }
        if (words.value(used) == QLatin1String("after")) {
            bool ok = false;
            rule.delayMs = words.value(used + 1).toInt(&ok);
            if (!ok || rule.delayMs < 0)
                return fail(QStringLiteral("after needs milliseconds"));
            used += 2;
        }
        const QString action = words.value(used);
        if (action == QLatin1String("drop")) {
            rule.action = ServerRule::Action::Drop;
        } else if (action == QLatin1String("send")) {
            rule.action = ServerRule::Action::Send;
            // The block is the rest of the line, quotes and all.
            qsizetype at = 0;
            for (qsizetype w = 0; w <= used; ++w)
                at = line.indexOf(words[w], at) + words[w].size();
            QString why;
            const std::optional<QByteArray> block = ParseBlockSpec(line.mid(at), &why);
            if (!block)
                return fail(why);
            rule.bytes = *block;
        } else {
            return fail(QStringLiteral("the action is send or drop"));
        }
        rules->push_back(rule);
    }
    return true;
}

// Arrival times and logged times count from construction.
TableServer::TableServer(QObject *parent) : QObject(parent)
{
    clock_.start();
}

// Aborting drops any unsent data and closes each socket at once, with no close handshake.
TableServer::~TableServer()
{
    for (const auto &c : conns_)
        if (c->sock)
            c->sock->abort();
}

// The QTcpServer is made once and reused by later calls; with port 0 the system picks one, and
// port_ holds the real port.
bool TableServer::Listen(quint16 port)
{
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, &TableServer::Accept);
    }
    if (!server_->listen(QHostAddress::LocalHost, port))
        return false;
    port_ = server_->serverPort();
    Log(QStringLiteral("listening on 127.0.0.1:%1").arg(port_));
    return true;
}

// The braced fields run trigger, instruction (ignored for Accept), delay, action, bytes.
void TableServer::SendOnAccept(const QByteArray &bytes, int delayMs)
{
    AddRule({ServerRule::Trigger::Accept, 0, delayMs, ServerRule::Action::Send, bytes});
}

void TableServer::SendOnInstruction(int instruction, const QByteArray &bytes, int delayMs)
{
    AddRule(
        {ServerRule::Trigger::Instruction, instruction, delayMs, ServerRule::Action::Send, bytes});
}

void TableServer::DropOnInstruction(int instruction, int delayMs)
{
    AddRule({ServerRule::Trigger::Instruction, instruction, delayMs, ServerRule::Action::Drop, {}});
}

void TableServer::DropAfterAccept(int delayMs)
{
    AddRule({ServerRule::Trigger::Accept, 0, delayMs, ServerRule::Action::Drop, {}});
}

void TableServer::SetAcceptLogin(bool on, int turnSeconds, const QByteArray &pageName)
{
    acceptLogin_ = on;
    turnSeconds_ = turnSeconds;
    pageName_ = pageName;
}

// Refusing closes only the listening socket, and connections already accepted go on. Turning it
// off listens again on the same port_; returns false if Listen was never called, and true with no
// log line when already listening.
bool TableServer::SetRefusing(bool on)
{
    if (!server_)
        return false;
    if (on) {
        server_->close();
        Log(QStringLiteral("refusing connections"));
        return true;
    }
    if (server_->isListening())
        return true;
    const bool ok = server_->listen(QHostAddress::LocalHost, port_);
    Log(ok ? QStringLiteral("listening again") : QStringLiteral("cannot listen again"));
    return ok;
}

// Writes to the most recently accepted connection that is still open and connected; false when
// there is none.
bool TableServer::Send(const QByteArray &bytes)
{
    for (auto it = conns_.rbegin(); it != conns_.rend(); ++it) {
        const auto &c = *it;
        if (c->open && c->sock && c->sock->state() == QAbstractSocket::ConnectedState) {
            c->sock->write(bytes);
            c->sock->flush();
            return true;
        }
    }
    return false;
}

// Every open connection is dropped; the open flag is cleared later, by the disconnected handler.
// Without reset, disconnectFromHost closes gracefully after any pending writes.
void TableServer::DropLink(bool reset)
{
    for (const auto &c : conns_) {
        if (!c->open || !c->sock)
            continue;
        if (reset) {
            // A zero linger time makes the close a reset.
            const linger l{1, 0};
            ::setsockopt(static_cast<int>(c->sock->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l,
                         sizeof l);
            c->sock->abort();
        } else {
            c->sock->disconnectFromHost();
        }
        Log(QStringLiteral("connection %1 dropped").arg(c->index));
    }
}

int TableServer::OpenConnections() const
{
    int n = 0;
    for (const auto &c : conns_)
        if (c->open && c->sock && c->sock->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

std::vector<ReceivedBlock> TableServer::ReceivedWith(int instruction) const
{
    std::vector<ReceivedBlock> out;
    for (const ReceivedBlock &b : received_)
        if (b.Instruction() == instruction)
            out.push_back(b);
    return out;
}

// Connection numbers start at 1; an unknown number gives empty bytes.
QByteArray TableServer::PartialBytes(int connection) const
{
    for (const auto &c : conns_)
        if (c->index == connection)
            return c->pending;
    return {};
}

// Counts every connection ever accepted, closed ones included.
bool TableServer::WaitForConnections(int count, int timeoutMs)
{
    return WaitUntil([&] { return accepted_ >= count; }, timeoutMs);
}

bool TableServer::WaitForBlocks(int count, int timeoutMs)
{
    return WaitUntil([&] { return static_cast<int>(received_.size()) >= count; }, timeoutMs);
}

bool TableServer::WaitForInstruction(int instruction, int timeoutMs)
{
    return WaitUntil([&] { return !ReceivedWith(instruction).empty(); }, timeoutMs);
}

// Drains every pending connection in one newConnection signal. LowDelayOption turns off Nagle so
// small replies leave at once. The lambdas hold c, keeping the Conn alive after the socket is
// gone. Accept rules fire only after the handlers are connected.
void TableServer::Accept()
{
    while (server_->hasPendingConnections()) {
        QTcpSocket *s = server_->nextPendingConnection();
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto c = std::make_shared<Conn>();
        c->index = ++accepted_;
        c->sock = s;
        conns_.push_back(c);
        Log(QStringLiteral("connection %1 accepted").arg(c->index));
        connect(s, &QTcpSocket::readyRead, this, [this, c] { Read(c); });
        connect(s, &QTcpSocket::disconnected, this, [this, c] {
            // Reads first so that bytes arriving together with the close are still cut into
            // blocks, then marks the connection closed; the socket is deleted later and sock reads
            // null after that.
            Read(c);
            c->open = false;
            Log(QStringLiteral("connection %1 closed").arg(c->index));
            if (c->sock)
                c->sock->deleteLater();
        });
        Fire(c, ServerRule::Trigger::Accept, 0);
    }
}

// Only whole blocks are taken: 2.5 blocks of input record two and keep the half in pending for the
// next read. With silent_ set, blocks are still recorded and logged but get no reply. Login
// replies go out before the scripted rules for the same block.
void TableServer::Read(const std::shared_ptr<Conn> &c)
{
    if (!c->sock || !c->sock->isReadable())
        return;
    c->pending += c->sock->readAll();
    while (c->pending.size() >= kBlockSize) {
        ReceivedBlock b;
        b.connection = c->index;
        b.atMs = clock_.elapsed();
        b.bytes = c->pending.left(kBlockSize);
        c->pending.remove(0, kBlockSize);
        received_.push_back(b);
        const int instruction = b.Instruction();
        Log(QStringLiteral("%1 ms: connection %2 sent instruction %3 (seat %4)")
                .arg(b.atMs)
                .arg(c->index)
                .arg(instruction)
                .arg(static_cast<unsigned char>(b.bytes[6])));
        if (silent_)
            continue;
        if (acceptLogin_ && instruction == 18)
            Run(c, {ServerRule::Trigger::Instruction, 18, 0, ServerRule::Action::Send,
                    LoginReply(turnSeconds_, pageName_)});
        if (acceptLogin_ && instruction == 28)
            Run(c, {ServerRule::Trigger::Instruction, 28, 0, ServerRule::Action::Send,
                    ReconnectReply(1)});
        Fire(c, ServerRule::Trigger::Instruction, instruction);
    }
}

// Runs every matching rule, in order, from a copy of rules_. Delayed rules hold c and the rule by
// value; the timer is bound to this, and the QPointer check also skips it once the server is gone.
void TableServer::Fire(const std::shared_ptr<Conn> &c, ServerRule::Trigger trigger, int instruction)
{
    if (silent_)
        return;
    const std::vector<ServerRule> rules = rules_;
    for (const ServerRule &rule : rules) {
        if (rule.trigger != trigger)
            continue;
        if (trigger == ServerRule::Trigger::Instruction && rule.instruction != instruction)
            continue;
        if (rule.delayMs <= 0) {
            Run(c, rule);
        } else {
            QPointer<TableServer> self(this);
            QTimer::singleShot(rule.delayMs, this, [self, c, rule] {
                if (self)
                    self->Run(c, rule);
            });
        }
    }
}

// Open, sock and silent_ are checked again here, so a delayed rule whose connection has since
// closed does nothing. Drop is a graceful disconnect, not a reset.
void TableServer::Run(const std::shared_ptr<Conn> &c, const ServerRule &rule)
{
    if (!c->open || !c->sock || silent_)
        return;
    if (rule.action == ServerRule::Action::Drop) {
        c->sock->disconnectFromHost();
        Log(QStringLiteral("connection %1 dropped").arg(c->index));
        return;
    }
    c->sock->write(rule.bytes);
    c->sock->flush();
    Log(QStringLiteral("%1 ms: sent %2 bytes, instruction %3 to connection %4")
            .arg(clock_.elapsed())
            .arg(rule.bytes.size())
            .arg(InstructionOf(rule.bytes))
            .arg(c->index));
}

void TableServer::Log(const QString &line)
{
    if (log_)
        log_(line);
}

} // namespace peers
