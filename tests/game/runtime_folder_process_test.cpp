// The runtime folder of the real program, run as a process with a home of its own and neither
// MORVASK_RUNTIME_DIR nor XDG_RUNTIME_DIR unless a case sets it: the home's folder is the
// host's own; a folder the program cannot call its own ends it with a message that names the
// folder, status 1 and the reason on standard error; one it has just made is 0700 and works
// for its user whatever the umask or a default ACL made of it; a home of any length short of the
// system's limit works; and only a live copy holding the lock is "already running".
#include "client_process.h"

#include "test_lobby.h"
#include "wait.h"

#include <QByteArray>
#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Named, since the unity build puts other start-up tests into the same unit.
namespace runtime_folder_test {
namespace {

using table_test::ClientProcess;
using table_test::TraceLine;

const QString kClient = QStringLiteral(MORVASK_CLIENT);

// ".morvask-run-<host>", the host name with anything but A-Z a-z 0-9 . _ - made "_".
QString HomeFolderName()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') &&
            c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return QStringLiteral(".morvask-run-") + host;
}
const QString kFolderName = HomeFolderName();
// Mode 3 makes no connection; the own caption with no lobby caption needs no lobby.
const QString kQuietLine = QStringLiteral("a$b$127.0.0.1$$t$3$$$$$1$$%1$");

QString WarningBox(const QString &text)
{
    return TraceLine({"msgbox", QStringLiteral("警告"), text});
}

QString FolderRefusal(const QString &folder)
{
    return WarningBox(QStringLiteral("无法使用运行文件夹 %1（它必须是本用户自己的文件夹，且只有本"
                                     "用户可以访问），程序无法启动！")
                          .arg(folder));
}

mode_t ModeOf(const QString &path)
{
    struct stat st
    {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

using Env = std::vector<std::pair<QString, QString>>;

// An empty value counts as unset for the program. Qt's own warnings are silenced, so that
// standard error holds the program's output alone.
Env HomeOnly(const QString &home)
{
    return {{QStringLiteral("HOME"), home},
            {QStringLiteral("MORVASK_RUNTIME_DIR"), QString()},
            {QStringLiteral("XDG_RUNTIME_DIR"), QString()},
            {QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false")}};
}

QString StrError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder of exactly length bytes (ASCII) under base, made.
QString FolderOfLength(const QString &base, int length)
{
    QString path = base + QLatin1Char('/');
    while (path.size() < length) {
        const int left = length - int(path.size());
        path += QString(std::min(left, 200), QLatin1Char('h'));
        if (path.size() < length - 1)
            path += QLatin1Char('/');
    }
    EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
    return path;
}

struct Unusable
{
    const char *name;
    mode_t mode = 0700;   // the folder made in the program's place
    uid_t owner = 0;      // 0: the test's own user
    bool link = false;    // a symbolic link to a private folder of ours instead
    bool noHome = false;  // HOME names a folder that does not exist: nothing can be made
    bool session = false; // found through XDG_RUNTIME_DIR (a shared one) as <it>/morvask
    bool rootOnly = false;
    bool tooLong = false; // the home's folder would be longer than the system takes
    QString why{};        // on standard error, after the folder
};

void PrintTo(const Unusable &c, std::ostream *os)
{
    *os << c.name;
}

class UnusableFolderTest : public testing::TestWithParam<Unusable>
{};

TEST_P(UnusableFolderTest, EndsWithAMessageThatNamesTheFolder)
{
    const Unusable &c = GetParam();
    if (c.rootOnly && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    Env env = HomeOnly(c.noHome    ? home.filePath(QStringLiteral("gone"))
                       : c.tooLong ? FolderOfLength(home.path(), 4080)
                                   : home.path());
    QString folder = env[0].second + QLatin1Char('/') + kFolderName;
    if (c.session) {
        env[2].second = home.path();
        folder = home.filePath(QStringLiteral("morvask"));
    }
    const QByteArray encoded = QFile::encodeName(folder);
    if (c.link) {
        const QString target = home.filePath(QStringLiteral("target"));
        ASSERT_EQ(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
        ASSERT_TRUE(QFile::link(target, folder));
    } else if (!c.noHome && !c.tooLong) {
        ASSERT_EQ(::mkdir(encoded.constData(), 0700), 0);
        ASSERT_EQ(::chmod(encoded.constData(), c.mode), 0);
        if (c.owner != 0) {
            ASSERT_EQ(::chown(encoded.constData(), c.owner, c.owner), 0);
        }
    }

    ClientProcess client(kClient);
    ASSERT_TRUE(client.Run(kQuietLine.arg(QStringLiteral("First")), env));
    const QStringList trace = client.Trace();
    ASSERT_EQ(trace.size(), 2) << trace.join('\n').toStdString();
    EXPECT_EQ(trace[0], FolderRefusal(folder));
    EXPECT_EQ(trace[1], QStringLiteral("end\tno runtime folder"));
    EXPECT_EQ(client.ExitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(client.ErrorOutput()),
              QStringLiteral("morvask: cannot use the runtime folder %1: %2\n").arg(folder, c.why));
    // Left as found: not tightened, no lock file put into it.
    if (!c.link && !c.noHome && !c.tooLong) {
        EXPECT_EQ(ModeOf(folder), c.mode);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/morvask.lock")));
    }
    if (c.noHome) {
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    ::chmod(encoded.constData(), 0700); // so the temporary folder can be removed
}

const QString kOwnerOnly = QStringLiteral("it must be 0700)");

INSTANTIATE_TEST_SUITE_P(
    Folders, UnusableFolderTest,
    testing::Values(
        Unusable{.name = "another_users",
                 .owner = 65534,
                 .rootOnly = true,
                 .why = QStringLiteral("it belongs to another user")},
        Unusable{.name = "group_may_enter",
                 .mode = 0750,
                 .why = QStringLiteral("its group or other users may use it (mode 0750, ") +
                        kOwnerOnly},
        Unusable{.name = "others_may_write",
                 .mode = 0703,
                 .why = QStringLiteral("its group or other users may use it (mode 0703, ") +
                        kOwnerOnly},
        Unusable{.name = "owner_may_not_write",
                 .mode = 0500,
                 .why = QStringLiteral("its owner may not read, write or enter it (mode 0500, ") +
                        kOwnerOnly},
        Unusable{
            .name = "symbolic_link", .link = true, .why = QStringLiteral("it is a symbolic link")},
        Unusable{.name = "cannot_be_made",
                 .noHome = true,
                 .why = QStringLiteral("it cannot be made: ") + StrError(ENOENT)},
        Unusable{.name = "longer_than_the_system_takes",
                 .tooLong = true,
                 .why = QStringLiteral("it cannot be made: ") + StrError(ENAMETOOLONG)},
        Unusable{.name = "another_users_in_a_shared_session_folder",
                 .owner = 65534,
                 .session = true,
                 .rootOnly = true,
                 .why = QStringLiteral("it belongs to another user")}),
    [](const testing::TestParamInfo<Unusable> &info) { return std::string(info.param.name); });

// The test lobby follows the same rule: where the client cannot make its folder, the lobby
// cannot listen either.
TEST(RuntimeFolder, TheTestLobbyCannotListenWhereTheFolderIsTooLong)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess lobby;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : HomeOnly(FolderOfLength(home.path(), 4080)))
        env.insert(name, value);
    lobby.setProcessEnvironment(env);
    lobby.start(QStringLiteral(MORVASK_PEER_LOBBY), {QStringLiteral("--caption"), "Lobby X"});
    ASSERT_TRUE(lobby.waitForFinished(10000));
    EXPECT_NE(lobby.exitCode(), 0);
    EXPECT_TRUE(lobby.readAllStandardError().contains("cannot listen under the caption"));
}

TEST(RuntimeFolder, MadePrivateInTheHomeAndOnlyALiveCopyIsAnotherCopy)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const Env env = HomeOnly(home.path());
    const QString folder = home.filePath(kFolderName);
    const QString lockFile = folder + QStringLiteral("/morvask.lock");

    ClientProcess first(kClient);
    first.Start(kQuietLine.arg(QStringLiteral("First")), env);
    ASSERT_TRUE(first.WaitForTrace(QStringLiteral("window\tnormal"), 10000))
        << first.Trace().join('\n').toStdString();
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_TRUE(QFileInfo::exists(lockFile));

    ClientProcess second(kClient);
    ASSERT_TRUE(second.Run(kQuietLine.arg(QStringLiteral("Second")), env));
    EXPECT_EQ(second.Trace(), QStringList({WarningBox(QStringLiteral("Morvask已经运行！")),
                                           QStringLiteral("end\talready running")}));

    // Killed: its lock file stays behind, naming a process that is gone.
    first.Kill();
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    ClientProcess third(kClient);
    third.Start(kQuietLine.arg(QStringLiteral("Third")), env);
    EXPECT_TRUE(third.WaitForTrace(QStringLiteral("window\tnormal"), 10000))
        << third.Trace().join('\n').toStdString();
}

// Restores a variable of the test process.
class SavedVariable
{
public:
    explicit SavedVariable(const char *name)
        : name_(name), value_(qgetenv(name)), set_(qEnvironmentVariableIsSet(name))
    {}
    ~SavedVariable()
    {
        if (set_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }
    SavedVariable(const SavedVariable &) = delete;
    SavedVariable &operator=(const SavedVariable &) = delete;

private:
    const char *name_;
    QByteArray value_;
    bool set_;
};

// A home of 80 bytes puts the sockets' paths beyond the 107 bytes a socket address holds; both
// sides still find each other there.
TEST(RuntimeFolder, TheTestLobbyFindsTheClientInALongHome)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString home = FolderOfLength(base.path(), 80);
    ASSERT_EQ(home.size(), 80);
    const SavedVariable savedHome("HOME");
    const SavedVariable savedOwn("MORVASK_RUNTIME_DIR");
    const SavedVariable savedSession("XDG_RUNTIME_DIR");
    qputenv("HOME", home.toUtf8());
    qunsetenv("MORVASK_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");

    peers::TestLobby lobby;
    EXPECT_EQ(lobby.Folder(), home + QLatin1Char('/') + kFolderName);
    EXPECT_GT(QFile::encodeName(peers::WindowSocketFile(lobby.Folder(), QStringLiteral("Lobby X")))
                  .size(),
              107);
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Lobby X")));
    ClientProcess client(kClient);
    client.Start(QStringLiteral("a$b$127.0.0.1$$t$3$$$$$1$Lobby X$Table A$"), HomeOnly(home));
    // Shown, the client minimises the lobby it found by caption.
    EXPECT_TRUE(peers::WaitUntil(
        [&] {
            for (const peers::LobbyMessage &m : lobby.MessagesNumbered(0x0112)) {
                if (m.send && m.wParam == 0xF020)
                    return true;
            }
            return false;
        },
        10000))
        << client.Trace().join('\n').toStdString();
    // And listens there under its own caption, last of the start-up.
    EXPECT_TRUE(
        peers::WaitUntil([&] { return lobby.WindowExists(QStringLiteral("Table A")); }, 5000))
        << client.Trace().join('\n').toStdString();
    EXPECT_TRUE(
        QFileInfo::exists(peers::WindowSocketFile(lobby.Folder(), QStringLiteral("Table A"))));
}

// Sets the umask of this process (and so of the processes it starts) for its lifetime.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t old_;
};

// The unprivileged user the client runs as when the test runs as root, for whom permissions
// are checked: as root, a folder or socket its owner could not use would pass.
constexpr uid_t kNobody = 65534;

// A lobby program run through asUser (so as the client's user) in the client's folder sends to
// the client's window; only a connection the client took and served is answered. What the
// lobby printed, up to its answer.
QString LobbySendsToTheWindow(const QStringList &asUser, const QString &folder,
                              const QString &caption)
{
    QStringList command = asUser;
    command << QStringLiteral(MORVASK_PEER_LOBBY) << QStringLiteral("--runtime-dir") << folder
            << QStringLiteral("--caption") << QStringLiteral("Lobby X")
            << QStringLiteral("--client-caption") << caption;
    QProcess lobby;
    lobby.setProcessChannelMode(QProcess::MergedChannels);
    lobby.start(command.takeFirst(), command);
    QString output;
    const auto printed = [&](std::initializer_list<const char *> lines) {
        return peers::WaitUntil(
            [&] {
                output += QString::fromLocal8Bit(lobby.readAll());
                return lobby.state() == QProcess::NotRunning ||
                       std::any_of(lines.begin(), lines.end(), [&](const char *line) {
                           return output.contains(QLatin1String(line));
                       });
            },
            10000);
    };
    if (printed({"listening\n"}) && lobby.state() == QProcess::Running) {
        lobby.write("send 0 0 0\n");
        printed({"answer 0\n", "no answer\n"});
        lobby.write("quit\n");
        lobby.waitForFinished(5000);
    }
    return output;
}

// A folder the client makes is its own at once, and it works there, even where the umask or a
// default ACL of the home takes the owner's write right from what mkdir makes: from the folder
// itself and from what is made inside it, the socket and Qt's temporary folder for it.
TEST(RuntimeFolder, AFolderItMakesIsSetTo0700)
{
    struct Case
    {
        const char *name;
        mode_t umask;
        bool defaultAcl; // the home's default ACL gives the owner r-x
    };
    const bool root = ::geteuid() == 0;
    QStringList asUser;
    if (root) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        ASSERT_FALSE(setpriv.isEmpty())
            << "setpriv (package util-linux) is not installed: as root, the client must run as "
               "an unprivileged user for its permissions to count";
        asUser = {setpriv, QStringLiteral("--reuid=%1").arg(kNobody),
                  QStringLiteral("--regid=%1").arg(kNobody), QStringLiteral("--clear-groups"),
                  QStringLiteral("--")};
    }
    const QString setfacl = QStandardPaths::findExecutable(QStringLiteral("setfacl"));
    for (const Case &c : {Case{"umask 0277", 0277, false}, Case{"default ACL", 022, true}}) {
        SCOPED_TRACE(c.name);
        if (c.defaultAcl && setfacl.isEmpty()) {
            ADD_FAILURE() << "setfacl (package acl) is not installed";
            continue;
        }
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), kNobody, kNobody), 0);
        }
        if (c.defaultAcl) {
            ASSERT_EQ(QProcess::execute(setfacl, {QStringLiteral("-d"), QStringLiteral("-m"),
                                                  QStringLiteral("u::r-x"), home.path()}),
                      0);
        }
        const QString folder = home.filePath(kFolderName);
        ClientProcess client(kClient);
        if (root) {
            ASSERT_TRUE(client.RunAs(asUser, kNobody, kNobody));
        }
        const auto account = [&client] {
            return client.Trace().join('\n').toStdString() + '\n' +
                   client.ErrorOutput().toStdString();
        };
        {
            const ScopedUmask mask(c.umask);
            client.Start(kQuietLine.arg(QStringLiteral("First")), HomeOnly(home.path()));
        }
        // Shown first, the window then listens: a socket that cannot be made ends the client.
        const bool shown = client.WaitForTrace(QStringLiteral("window\tnormal"), 10000);
        EXPECT_TRUE(shown) << account();
        EXPECT_EQ(ModeOf(folder), 0700u);
        if (!shown)
            continue;
        const bool listens = peers::WaitUntil(
            [&] {
                return QFileInfo::exists(peers::WindowSocketFile(folder, QStringLiteral("First")));
            },
            5000);
        EXPECT_TRUE(listens) << account();
        if (!listens)
            continue;
        const QString lobby = LobbySendsToTheWindow(asUser, folder, QStringLiteral("First"));
        EXPECT_TRUE(lobby.contains(QStringLiteral("answer 0\n")))
            << "lobby:\n"
            << lobby.toStdString() << "client:\n"
            << account();
    }
}

} // namespace
} // namespace runtime_folder_test
