// The runtime folder of the real program, run as a process with a home of its own and neither
// MORVASK_RUNTIME_DIR nor XDG_RUNTIME_DIR unless a case sets it: a folder the program cannot
// call its own ends it with a message that names the folder, and only a live copy holding the
// lock is "already running".
#include "client_process.h"

#include "test_lobby.h"
#include "wait.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
const QString kFolderName = QStringLiteral(".morvask-run");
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

// An empty value counts as unset for the program.
Env HomeOnly(const QString &home)
{
    return {{QStringLiteral("HOME"), home},
            {QStringLiteral("MORVASK_RUNTIME_DIR"), QString()},
            {QStringLiteral("XDG_RUNTIME_DIR"), QString()}};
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
    Env env = HomeOnly(c.noHome ? home.filePath(QStringLiteral("gone")) : home.path());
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
    } else if (!c.noHome) {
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
    // Left as found: not tightened, no lock file put into it.
    if (!c.link && !c.noHome) {
        EXPECT_EQ(ModeOf(folder), c.mode);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/morvask.lock")));
    }
    if (c.noHome) {
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    ::chmod(encoded.constData(), 0700); // so the temporary folder can be removed
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnusableFolderTest,
    testing::Values(Unusable{"another_users", 0700, 65534, false, false, false, true},
                    Unusable{"group_may_enter", 0750}, Unusable{"others_may_write", 0703},
                    Unusable{"owner_may_not_write", 0500}, Unusable{"symbolic_link", 0700, 0, true},
                    Unusable{"cannot_be_made", 0700, 0, false, true},
                    Unusable{"another_users_in_a_shared_session_folder", 0700, 65534, false, false,
                             true, true}),
    [](const testing::TestParamInfo<Unusable> &info) { return std::string(info.param.name); });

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

TEST(RuntimeFolder, TheTestLobbyFindsTheClientInTheSameHomeFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const SavedVariable savedHome("HOME");
    const SavedVariable savedOwn("MORVASK_RUNTIME_DIR");
    const SavedVariable savedSession("XDG_RUNTIME_DIR");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("MORVASK_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");

    peers::TestLobby lobby;
    EXPECT_EQ(lobby.Folder(), home.filePath(kFolderName));
    ASSERT_TRUE(lobby.Listen(QStringLiteral("Lobby X")));
    ClientProcess client(kClient);
    client.Start(QStringLiteral("a$b$127.0.0.1$$t$3$$$$$1$Lobby X$Table A$"),
                 HomeOnly(home.path()));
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
        peers::WaitUntil([&] { return lobby.WindowExists(QStringLiteral("Table A")); }, 5000));
}

} // namespace
} // namespace runtime_folder_test
