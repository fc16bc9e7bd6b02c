#pragma once
// The fixture of the black-box tests: the real morvask program, started by the test lobby with
// a command line, against the scripted table server, all on loopback. Each test gets a folder
// of its own (the runtime folder of the window message link and the lock, and the trace file)
// and the client is killed when the test ends. On a failure the trace and the client's output
// are printed; after every test neither holds a secret the test used.
#include "table_server.h"
#include "test_lobby.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace app_test {

inline const QString kLobbyCaption = QStringLiteral("Lobby X");
inline const QString kTableCaption = QStringLiteral("Table A");
inline const QString kCredential = QStringLiteral("S3cr3t-cred");
inline const QString kProxyPassword = QStringLiteral("Pr0xy-pw");

// Lobby messages by number.
inline constexpr std::uint32_t kConnect = 0x16;       // client: connecting; lobby: connect again
inline constexpr std::uint32_t kLoginSent = 0x303;    // client: login sent/accepted; lobby: close
inline constexpr std::uint32_t kGameRunning = 0x465;  // client: game running; lobby: query
inline constexpr std::uint32_t kLoginPending = 0x466; // client: login pending
inline constexpr std::uint32_t kTableClosed = 0x400;  // client: table closed; lobby: leave
inline constexpr std::uint32_t kSysCommand = 0x0112;
inline constexpr std::uint32_t kScRestore = 0xF120;
inline constexpr std::uint32_t kScMinimize = 0xF020;

// The fields of a player's command line; every field ends with "$".
struct PlayerLine
{
    QString account = QStringLiteral("alice");
    QString credential = kCredential;
    QString serverHost = QStringLiteral("127.0.0.1");
    int serverPort = 0;
    QString tableText = QStringLiteral("一号桌");
    int mode = 0;
    QString proxyHost;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;

    QString Text() const;
};

struct TraceEntry
{
    qint64 ms = 0;
    QString line; // "kind\tfield\t..."
};

// "kind\tfield1\tfield2..."
QString TraceLine(const QStringList &fields);
QString SysMsg(int index, const QString &text);
QString MsgBox(const QString &title, const QString &text);

class AppTest : public testing::Test
{
protected:
    AppTest();
    ~AppTest() override;

    void SetUp() override;
    void TearDown() override;

    // Has the lobby start the client with the line as its one argument.
    void StartClient(const QString &line,
                     const std::vector<std::pair<QString, QString>> &extraEnv = {});
    // Has the lobby start the client with these arguments.
    void StartClientWithArguments(const QStringList &arguments,
                                  const std::vector<std::pair<QString, QString>> &extraEnv = {});
    bool ClientRunning();
    bool WaitForClientExit(int timeoutMs);
    QByteArray ClientOutput() { return lobby.ClientOutput(); }

    std::vector<TraceEntry> TraceEntries() const;
    QStringList Trace() const;
    int TraceCount(const QString &line) const;
    // The time of the n-th (0-based) occurrence of the line, -1 when there is none.
    qint64 TraceTime(const QString &line, int occurrence = 0) const;
    bool WaitForTrace(const QString &line, int timeoutMs, int count = 1);

    // Posts from the client to the lobby (sends left out), in order.
    std::vector<std::uint32_t> Posts() const;
    int PostCount(std::uint32_t message) const;
    bool WaitForPost(std::uint32_t message, int count, int timeoutMs);
    // Sends of the system command with this command from the client to the lobby.
    int SysCommandCount(std::uint32_t command) const;
    bool WaitForSysCommand(std::uint32_t command, int count, int timeoutMs);
    // The lobby posts a request to the table window.
    bool PostToTable(std::uint32_t message);

    QString Dump();

    // Secrets that must appear nowhere the client writes.
    QStringList secrets{kCredential, kProxyPassword};
    // The program the lobby starts: the build's client unless a test installed one.
    QString clientProgram;

    QTemporaryDir dir;
    QString runtimeDir;
    QString tracePath;
    peers::TestLobby lobby;
    peers::TableServer server;
};

} // namespace app_test
