/*
 * Plays the lobby's side of the window message link over Unix local sockets in a private runtime
 * folder. Listen binds a socket file named from the caption, then Accept and Serve decode 16-byte
 * frames into recorded messages and answer each send with a 4-byte result taken from answers_. The
 * outgoing side keeps one connection per caption in out_ for posts and sends to the client's
 * window. Paths too long for a socket address go through the folder descriptor in folderFd_, which
 * must stay open while any socket uses it.
 */
#include "test_lobby.h"

#include "wait.h"

#include <QChar>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace peers {
namespace {

// Four little-endian 32-bit words, 16 bytes in all: Frame(1, 0x400, 2, 3) gives 01 00 00 00, 00 04
// 00 00, 02 00 00 00, 03 00 00 00.
QByteArray Frame(std::uint32_t kind, std::uint32_t message, std::uint32_t wParam,
                 std::uint32_t lParam)
{
    QByteArray f;
    for (const std::uint32_t word : {kind, message, wParam, lParam})
        for (int i = 0; i < 4; ++i)
            f.append(static_cast<char>((word >> (8 * i)) & 0xFF));
    return f;
}

// Reverses Frame for the word at offset at, walking from the highest byte down: bytes 00 04 00 00
// give 0x400. The caller must supply at least at + 4 bytes.
std::uint32_t Word(const QByteArray &b, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The kept connection is of use while its other end is still there.
bool StillOpen(QLocalSocket *s)
{
    if (s->state() != QLocalSocket::ConnectedState)
        return false;
    char b;
    // The peek does not block. A result of 0 means the peer closed in order, and a byte means
    // unread data such as a late answer. Only EAGAIN with nothing waiting lets the connection be
    // reused.
    const ssize_t r =
        ::recv(static_cast<int>(s->socketDescriptor()), &b, 1, MSG_PEEK | MSG_DONTWAIT);
    return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// The client's check of the folder: a real folder (not a link), of this user, open to its
// owner and closed to the group and others.
bool IsPrivateFolder(const QString &folder)
{
    struct stat st
    {};
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    // Mode 0700 passes, 0750 fails on the group bits, and 0600 fails on the missing owner execute
    // bit.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0 &&
           (st.st_mode & 0700) == 0700;
}

// As the client's listener: the socket is made with the umask, and one that took the owner's
// bits would leave it unusable; the folder already closes it to others.
bool ListenOwnerOnly(QLocalServer &server, const QString &name)
{
    // The umask is process-wide, so it is put back right after listen; otherwise it would shape
    // every later file this process makes.
    const mode_t old = ::umask(077);
    const bool listening = server.listen(name);
    ::umask(old);
    return listening;
}

} // namespace

QString LinkFolder()
{
    const QString own = qEnvironmentVariable("MORVASK_RUNTIME_DIR");
    if (!own.isEmpty())
        return own;
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/morvask");
    // The account's entry is looked up only when HOME is unset, and a failed lookup leaves home
    // empty.
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd *found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
            home = QFile::decodeName(found->pw_dir);
    }
    if (home.isEmpty())
        return {};
    // Characters outside A-Z a-z 0-9 . _ - become underscores, so the host "my host:1" gives
    // .morvask-run-my_host_1.
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
              u == '.' || u == '_' || u == '-'))
            c = QLatin1Char('_');
    }
    return home + QStringLiteral("/.morvask-run-") + host;
}

QString WindowSocketFile(const QString &folder, const QString &caption)
{
    // A SHA-1 digest is 20 bytes, so the name is always wnd- plus 40 lowercase hex digits,
    // whatever the caption holds.
    return folder + QStringLiteral("/wnd-") +
           QString::fromLatin1(
               QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1).toHex());
}

TestLobby::TestLobby(const QString &folder, QObject *parent)
    : QObject(parent), folder_(folder.isEmpty() ? LinkFolder() : folder)
{
    // The clock starts here, so every atMs and ElapsedMs counts from the lobby's creation.
    clock_.start();
    // Only a folder made here is made private; one found is used as it is, or not at all.
    if (!folder_.isEmpty() && !QFileInfo::exists(folder_) && QDir().mkpath(folder_))
        QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

TestLobby::~TestLobby()
{
    // The client goes first and the folder descriptor last, because sockets addressed through
    // /proc/self/fd need it open while they close.
    KillClient();
    StopListening();
    for (auto &[caption, s] : out_) {
        s->abort();
        delete s;
    }
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

QString TestLobby::Address(const QString &path)
{
    // 107 bytes plus the terminating zero fill the 108-byte sun_path. A longer path instead
    // becomes /proc/self/fd/<n>/wnd-<hex>, which reaches the same file through the open folder
    // descriptor.
    if (QFile::encodeName(path).size() <= 107)
        return path;
    if (folderFd_ < 0)
        folderFd_ =
            ::open(QFile::encodeName(folder_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return path; // and the socket calls fail
    return QStringLiteral("/proc/self/fd/%1/").arg(folderFd_) + QFileInfo(path).fileName();
}

bool TestLobby::Listen(const QString &caption)
{
    StopListening();
    // A folder that is a link, belongs to another user or is open to others is refused before
    // anything is bound.
    if (!IsPrivateFolder(folder_)) {
        Log(QStringLiteral("the folder of the link is not private: ") + folder_);
        return false;
    }
    const QString path = WindowSocketFile(folder_, caption);
    // An existing file comes either from a live lobby or from a gone one. If a connection succeeds
    // within 200 ms, Listen fails; otherwise the file is removed so listen can bind.
    if (QFile::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(Address(path));
        if (probe.waitForConnected(200)) {
            Log(QStringLiteral("a window already listens under that caption"));
            return false;
        }
        QFile::remove(path); // left by a lobby that has gone
    }
    server_ = new QLocalServer(this);
    if (!ListenOwnerOnly(*server_, Address(path))) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &TestLobby::Accept);
    caption_ = caption;
    Log(QStringLiteral("listening"));
    return true;
}

void TestLobby::StopListening()
{
    if (!server_)
        return;
    // The accepted sockets are children of the server. They are detached from this object first,
    // so aborting them runs neither Serve nor deleteLater on sockets that deleting the server
    // destroys.
    const QList<QLocalSocket *> conns = server_->findChildren<QLocalSocket *>();
    for (QLocalSocket *c : conns) {
        c->disconnect(this);
        c->abort();
    }
    server_->close();
    delete server_;
    server_ = nullptr;
    caption_.clear();
    Log(QStringLiteral("stopped listening"));
}

void TestLobby::SetAnswer(std::uint32_t message, std::uint32_t wParam, std::uint32_t result)
{
    answers_[{message, wParam}] = result;
}

std::vector<LobbyMessage> TestLobby::MessagesNumbered(std::uint32_t message) const
{
    std::vector<LobbyMessage> out;
    for (const LobbyMessage &m : messages_)
        if (m.message == message)
            out.push_back(m);
    return out;
}

int TestLobby::Count(std::uint32_t message) const
{
    return static_cast<int>(MessagesNumbered(message).size());
}

bool TestLobby::WaitForMessages(int count, int timeoutMs)
{
    return WaitUntil([&] { return static_cast<int>(messages_.size()) >= count; }, timeoutMs);
}

bool TestLobby::WaitForMessage(std::uint32_t message, int timeoutMs)
{
    return WaitUntil([&] { return Count(message) > 0; }, timeoutMs);
}

void TestLobby::Accept()
{
    // Takes every pending connection on each signal. Each one counts in accepted_, including
    // probes that close without sending a frame.
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket *c = server_->nextPendingConnection();
        ++accepted_;
        connect(c, &QLocalSocket::readyRead, this, [this, c] { Serve(c); });
        // Serve runs once more on disconnect, so frames already buffered are still recorded before
        // the socket goes.
        connect(c, &QLocalSocket::disconnected, this, [this, c] {
            Serve(c);
            c->deleteLater();
        });
    }
}

void TestLobby::Serve(QLocalSocket *conn)
{
    // Only whole 16-byte frames are taken. A remainder of, say, 10 bytes waits in the socket for
    // the next readyRead.
    while (conn->bytesAvailable() >= 16) {
        const QByteArray f = conn->read(16);
        const std::uint32_t kind = Word(f, 0);
        // A frame of any kind but 1 (post) or 2 (send) is consumed and logged, but neither
        // recorded nor answered.
        if (kind != 1 && kind != 2) {
            Log(QStringLiteral("dropped a frame of kind %1").arg(kind));
            continue;
        }
        LobbyMessage m{kind == 2, Word(f, 4), Word(f, 8), Word(f, 12), clock_.elapsed()};
        messages_.push_back(m);
        Log(QStringLiteral("%1 ms\t%2\t0x%3\t%4\t%5")
                .arg(m.atMs)
                .arg(m.send ? QStringLiteral("send") : QStringLiteral("post"))
                .arg(m.message, 0, 16)
                .arg(m.wParam)
                .arg(m.lParam));
        // A send is answered with the value set for its (message, wParam), or 0 if none is set, as
        // four little-endian bytes. With answerSends_ off, a send is only recorded, so the sender
        // times out.
        if (m.send && answerSends_) {
            const auto it = answers_.find({m.message, m.wParam});
            const std::uint32_t result = it == answers_.end() ? 0 : it->second;
            conn->write(Frame(result, 0, 0, 0).left(4));
            conn->flush();
        }
    }
}

QLocalSocket *TestLobby::Connection(const QString &caption)
{
    const auto it = out_.find(caption);
    if (it != out_.end()) {
        // A cached connection is reused only while StillOpen holds. Otherwise it is replaced, so
        // leftover unread bytes never reach a later send.
        if (StillOpen(it->second))
            return it->second;
        it->second->abort();
        delete it->second;
        out_.erase(it);
    }
    auto *s = new QLocalSocket;
    s->connectToServer(Address(WindowSocketFile(folder_, caption)));
    // A window that does not accept within one second counts as absent, and nothing is cached.
    if (!s->waitForConnected(1000)) {
        delete s;
        return nullptr;
    }
    out_[caption] = s;
    return s;
}

bool TestLobby::WindowExists(const QString &caption)
{
    return Connection(caption) != nullptr;
}

bool TestLobby::PostToWindow(const QString &caption, std::uint32_t message, std::uint32_t wParam,
                             std::uint32_t lParam)
{
    QLocalSocket *s = Connection(caption);
    if (!s)
        return false;
    s->write(Frame(1, message, wParam, lParam));
    return s->waitForBytesWritten(1000) || s->bytesToWrite() == 0;
}

std::optional<std::uint32_t> TestLobby::SendToWindow(const QString &caption, std::uint32_t message,
                                                     std::uint32_t wParam, std::uint32_t lParam,
                                                     int timeoutMs)
{
    QLocalSocket *s = Connection(caption);
    if (!s)
        return std::nullopt;
    s->write(Frame(2, message, wParam, lParam));
    s->flush();
    const bool answered = WaitUntil([s] { return s->bytesAvailable() >= 4; }, timeoutMs);
    if (!answered) {
        // A late answer would be taken for the next one.
        out_.erase(caption);
        s->abort();
        s->deleteLater();
        return std::nullopt;
    }
    // Exactly four bytes are read, so each answer is consumed whole and the next send starts on a
    // clean stream.
    return Word(s->read(4), 0);
}

bool TestLobby::StartClient(const QString &program, const QString &commandLine,
                            const std::vector<std::pair<QString, QString>> &extraEnv, int timeoutMs)
{
    return StartClientWithArguments(program, {commandLine}, extraEnv, timeoutMs);
}

bool TestLobby::StartClientWithArguments(const QString &program, const QStringList &arguments,
                                         const std::vector<std::pair<QString, QString>> &extraEnv,
                                         int timeoutMs)
{
    KillClient();
    client_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The folder is set before extraEnv is applied, so an extra entry of the same name overrides
    // it.
    env.insert(QStringLiteral("MORVASK_RUNTIME_DIR"), folder_);
    for (const auto &[name, value] : extraEnv)
        env.insert(name, value);
    client_->setProcessEnvironment(env);
    // Standard error is merged into standard output, so ClientOutput holds both streams.
    client_->setProcessChannelMode(QProcess::MergedChannels);
    connect(client_.get(), &QProcess::readyReadStandardOutput, this,
            [this] { clientOutput_ += client_->readAllStandardOutput(); });
    // The buffer is cleared only here, so an earlier client's output stays readable until the next
    // start.
    clientOutput_.clear();
    // The command line holds the credential: it is never logged.
    client_->start(program, arguments);
    const bool ok = client_->waitForStarted(timeoutMs);
    Log(ok ? QStringLiteral("client started") : QStringLiteral("client did not start"));
    return ok;
}

bool TestLobby::WaitForClientExit(int timeoutMs)
{
    if (!client_)
        return true;
    return WaitUntil([this] { return client_->state() == QProcess::NotRunning; }, timeoutMs);
}

QByteArray TestLobby::ClientOutput()
{
    // Picks up output the signal has not delivered yet, such as lines written just before exit.
    if (client_)
        clientOutput_ += client_->readAllStandardOutput();
    return clientOutput_;
}

void TestLobby::KillClient()
{
    if (!client_)
        return;
    if (client_->state() != QProcess::NotRunning) {
        // The bounded 3-second wait lets the killed process be reaped before the QProcess is
        // destroyed.
        client_->kill();
        client_->waitForFinished(3000);
    }
    // Disconnecting first keeps the output lambda from firing on a destroyed process.
    client_->disconnect(this);
    client_.reset();
}

void TestLobby::Log(const QString &line)
{
    if (log_)
        log_(line);
}

} // namespace peers
