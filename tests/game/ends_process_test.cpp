// Every way the real program ends, run as a process beside the test lobby and the scripted
// table server: its exit status, the trace's end line, and its standard error, which holds
// exactly one line "morvask: <why>" for an end on a failure and nothing for an end that was
// asked for.
#include "client_process.h"

#include "blocks.h"
#include "table_server.h"
#include "test_lobby.h"
#include "wait.h"

#include <QByteArray>
#include <QFile>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

// Named, since the unity build puts other start-up tests into the same unit.
namespace ends_test {
namespace {

using table_test::ClientProcess;

const QString kClient = QStringLiteral(MORVASK_CLIENT);
const QString kLoggedIn = QStringLiteral("sysmsg\t0\t连接服务器成功！");
constexpr int kRingBytes = 34816;

class EndsTest;

struct EndCase
{
    const char *name;
    // Starts the client and brings the end about.
    std::function<void(EndsTest &)> provoke;
    int status;
    const char *reason; // of the trace's end line
    // The line on standard error without "morvask: "; {folder} is the runtime folder and
    // {port} the table server's port. Empty: nothing is written.
    QString why;
    // A message box the end shows first, when the case checks one; {folder} as above.
    QString box{};
};

void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

class EndsTest : public testing::TestWithParam<EndCase>
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.Listen());
    }
    void TearDown() override { client.Kill(); }

    // A player's line with a lobby and a table caption of its own; mode 0 connects directly.
    QString PlayerLine(int mode = 0, quint16 proxyPort = 0) const
    {
        return QStringLiteral("alice$S3cr3t$127.0.0.1$%1$t$%2$127.0.0.1$%3$u$Pr0xyPw$1$Lobby X$"
                              "Table A$")
            .arg(server.Port())
            .arg(mode)
            .arg(proxyPort);
    }
    // A spectator's line: the lobby is found by the built-in caption.
    QString SpectatorLine() const
    {
        return QStringLiteral("bob$S3cr3t$127.0.0.1$%1$t$3").arg(server.Port());
    }
    void WatchTable() { LogIn(SpectatorLine(), QStringLiteral("Quon山庄")); }

    // Qt's own warnings (the offscreen platform's, a missing XDG_RUNTIME_DIR) are silenced, so
    // that standard error holds the program's output alone.
    void Start(const QString &line)
    {
        client.Start(line, {{QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false")}});
    }
    void StartWithLobby(const QString &line,
                        const QString &lobbyCaption = QStringLiteral("Lobby X"))
    {
        ASSERT_TRUE(lobby.Listen(lobbyCaption));
        Start(line);
    }
    // Logged in at a table with the lobby there.
    void LogIn(const QString &line, const QString &lobbyCaption = QStringLiteral("Lobby X"))
    {
        server.SetAcceptLogin(true);
        StartWithLobby(line, lobbyCaption);
        ASSERT_TRUE(client.WaitForTrace(kLoggedIn, 10000))
            << client.Trace().join('\n').toStdString();
    }
    void Send(const QByteArray &bytes) { ASSERT_TRUE(server.Send(bytes)); }

    QTemporaryDir folder;
    peers::TestLobby lobby{folder.path()};
    peers::TableServer server;
    ClientProcess client{kClient, folder.path()};
    // Whatever else a case needs to keep alive until the end.
    std::vector<std::unique_ptr<QObject>> keep;
    std::unique_ptr<ClientProcess> other;
};

TEST_P(EndsTest, StatusAndTheLineOnStandardError)
{
    const EndCase &c = GetParam();
    c.provoke(*this);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(client.WaitForExit(20000)) << client.Trace().join('\n').toStdString();
    EXPECT_EQ(client.ExitCode(), c.status);
    const QStringList trace = client.Trace();
    EXPECT_EQ(trace.value(trace.size() - 1), QStringLiteral("end\t") + QLatin1String(c.reason))
        << trace.join('\n').toStdString();

    auto fill = [&](QString text) {
        return text.replace(QLatin1String("{folder}"), folder.path())
            .replace(QLatin1String("{port}"), QString::number(server.Port()));
    };
    if (!c.box.isEmpty()) {
        EXPECT_TRUE(trace.contains(QStringLiteral("msgbox\t警告\t") + fill(c.box)))
            << trace.join('\n').toStdString();
    }
    const QString why = fill(c.why);
    const QString expected = why.isEmpty() ? QString() : QStringLiteral("morvask: ") + why + '\n';
    const QString written = QString::fromLocal8Bit(client.ErrorOutput());
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(written.contains(QLatin1String("S3cr3t")));
    EXPECT_FALSE(written.contains(QLatin1String("Pr0xyPw")));
}

QByteArray DepartureOf(const QByteArray &account)
{
    QByteArray block = peers::MakeBlock(21);
    peers::PutBytes(block, 16, account);
    return block;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndsTest,
    testing::Values(
        // Ends on a failure: status 1.
        EndCase{"second_copy",
                [](EndsTest &t) {
                    t.other = std::make_unique<ClientProcess>(kClient, t.folder.path());
                    t.other->Start(QStringLiteral("a$b$127.0.0.1$$t$3$$$$$1$$First$"));
                    ASSERT_TRUE(t.other->WaitForTrace(QStringLiteral("window\tnormal"), 10000));
                    t.Start(t.PlayerLine());
                },
                1, "already running",
                "another copy is already running for this user (it holds the lock file "
                "{folder}/morvask.lock)"},
        EndCase{"lobby_window_not_found", [](EndsTest &t) { t.Start(t.PlayerLine()); }, 1,
                "lobby window not found",
                "the lobby window \"Lobby X\" is not there: nothing listens under that caption "
                "in the runtime folder {folder}"},
        EndCase{"runtime_folder_unusable",
                [](EndsTest &t) {
                    ASSERT_EQ(::chmod(QFile::encodeName(t.folder.path()).constData(), 0750), 0);
                    t.Start(t.PlayerLine());
                },
                1, "no runtime folder",
                "cannot use the runtime folder {folder}: its group or other users may use it "
                "(mode 0750, it must be 0700)"},
        EndCase{"caption_taken",
                [](EndsTest &t) {
                    auto other = std::make_unique<peers::TestLobby>(t.folder.path());
                    ASSERT_TRUE(other->Listen(QStringLiteral("Table A")));
                    t.keep.push_back(std::move(other));
                    t.StartWithLobby(t.PlayerLine());
                },
                1, "cannot listen",
                "cannot listen under the caption \"Table A\" in the runtime folder {folder}: "
                "another window already listens under the caption",
                QStringLiteral("无法在运行文件夹 {folder} 中建立与游戏大厅的连接，程序无法继续！")},
        EndCase{"login_refused",
                [](EndsTest &t) {
                    t.server.SendOnInstruction(18, peers::LoginReply(20, {}, 0));
                    t.StartWithLobby(t.PlayerLine());
                },
                1, "login refused",
                "the table server 127.0.0.1:{port} refused the login: the account could not be "
                "verified (result 0)"},
        EndCase{"reconnection_refused",
                [](EndsTest &t) {
                    t.LogIn(t.PlayerLine());
                    t.server.SendOnInstruction(28, peers::ReconnectReply(0));
                    t.server.DropLink(true);
                },
                1, "reconnection refused",
                "the table server 127.0.0.1:{port} refused the reconnection after the link "
                "dropped"},
        EndCase{"receive_ring_overflow",
                [](EndsTest &t) {
                    t.LogIn(t.PlayerLine());
                    t.Send(QByteArray(kRingBytes + peers::kBlockSize, '\0'));
                },
                1, "receive ring overflow",
                "the table server sent more than the receive ring holds (34816 bytes not yet "
                "handled)"},
        EndCase{"proxy_reply_buffer_overflow",
                [](EndsTest &t) {
                    auto proxy = std::make_unique<peers::TableServer>();
                    ASSERT_TRUE(proxy->Listen());
                    proxy->SendOnAccept(QByteArray(2000, '\5'));
                    const quint16 port = proxy->Port();
                    t.keep.push_back(std::move(proxy));
                    t.StartWithLobby(t.PlayerLine(5, port));
                },
                1, "proxy reply buffer overflow",
                "the SOCKS5 proxy sent more than its reply buffer holds (1024 bytes)"},
        // The command line: status 2 (each refusal's line: StartUpProcess's table).
        EndCase{"no_command_line", [](EndsTest &t) { t.Start(QString()); }, 2, "no command line",
                "no command line: the lobby starts the client with the player's line as its one "
                "argument"},
        EndCase{"garbled_command_line", [](EndsTest &t) { t.Start(QStringLiteral("garbled")); }, 2,
                "bad command line",
                "the command line cannot be used: the table server port (field 4) is not a "
                "number from 1 to 65535"},
        // Ends that were asked for: status 0, nothing written.
        EndCase{"local_player_left",
                [](EndsTest &t) {
                    t.LogIn(t.PlayerLine());
                    t.Send(DepartureOf("alice"));
                },
                0,
                "the local player left the table",
                {}},
        EndCase{"local_player_among_the_departed",
                [](EndsTest &t) {
                    t.LogIn(t.PlayerLine());
                    t.Send(peers::PlayerInfo(
                        {.localBit = 2, .seatBit = 2, .nicknameGbk = "alice", .account = "alice"}));
                    // Seats 1 and 2 are gone; the highest, 2, is the local one.
                    t.Send(peers::MakeBlock(16, {{15, 1}, {6, 15 - 2 - 1}}));
                },
                0,
                "unload",
                {}},
        EndCase{"a_player_left_the_spectated_table",
                [](EndsTest &t) {
                    t.WatchTable();
                    t.Send(DepartureOf("carol"));
                },
                0,
                "a player left the spectated table",
                {}},
        EndCase{"the_spectated_table_ended",
                [](EndsTest &t) {
                    t.WatchTable();
                    t.Send(peers::MakeBlock(16, {{15, 3}, {6, 15 - 8}})); // short of coins
                },
                0,
                "the spectated table ended",
                {}}),
    [](const testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace ends_test
