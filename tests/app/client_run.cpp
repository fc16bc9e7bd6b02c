/*
 * Runs the real client for the black-box tests and reads back what it left behind.
 * PlayerLine::Text builds the command line, StartClient has the lobby launch the client with a
 * trace file and a private data folder, and the trace, lobby and server queries feed the Wait
 * helpers, which poll them through WaitUntil until their timeout. SetUp must pass before
 * StartClient, since the lobby and the server start listening there. TearDown searches everything
 * the client wrote for the secrets and for sanitizer reports, and only then kills the client.
 */
#include "client_run.h"

#include "wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLatin1Char>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

namespace app_test {

QString PlayerLine::Text() const
{
    // The order of the fields is fixed, and an unset proxy port gives an empty field, not "0".
    // With the defaults the line ends in "...$0$$$$$1$Lobby X$Table A$": mode, four empty proxy
    // fields, the "1", then the two captions.
    const QStringList fields{account,
                             credential,
                             serverHost,
                             QString::number(serverPort),
                             tableText,
                             QString::number(mode),
                             proxyHost,
                             proxyPort ? QString::number(proxyPort) : QString(),
                             proxyUser,
                             proxyPassword,
                             QStringLiteral("1"),
                             kLobbyCaption,
                             kTableCaption};
    // The join puts "$" only between fields, so the last one is appended to end every field with
    // it.
    return fields.join(QLatin1Char('$')) + QLatin1Char('$');
}

QString TraceLine(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

QString SysMsg(int index, const QString &text)
{
    return TraceLine({QStringLiteral("sysmsg"), QString::number(index), text});
}

QString MsgBox(const QString &title, const QString &text)
{
    return TraceLine({QStringLiteral("msgbox"), title, text});
}

// runtimeDir and tracePath call dir.filePath, and lobby takes runtimeDir. This works because dir
// and runtimeDir are declared before the members built from them.
AppTest::AppTest()
    : clientProgram(QStringLiteral(MORVASK_BINARY))
    , runtimeDir(dir.filePath(QStringLiteral("run")))
    , tracePath(dir.filePath(QStringLiteral("trace.txt")))
    , lobby(runtimeDir)
{}

AppTest::~AppTest() = default;

void AppTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // This is the caption PlayerLine::Text also puts in the command line.
    ASSERT_TRUE(lobby.Listen(kLobbyCaption));
    ASSERT_TRUE(server.Listen());
}

void AppTest::TearDown()
{
    // Whatever the client wrote: its trace, its output and every file in the test's folder.
    QByteArray written = ClientOutput();
    // Hidden files and subfolders are included, so the score data under "data" and the runtime
    // folder are searched along with the trace.
    QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        if (f.open(QIODevice::ReadOnly))
            written += f.readAll();
    }
    // The secrets are compared as Latin-1 bytes, which matches the ASCII constants.
    for (const QString &secret : secrets)
        EXPECT_FALSE(written.contains(secret.toLatin1())) << "a secret was written";
    // In the sanitizer build the client is the sanitized one; its reports count as failures.
    for (const char *report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_FALSE(ClientOutput().contains(report)) << report;
    // The dump goes out only on a failure, after the checks above have had their chance to fail.
    if (HasFailure())
        std::cerr << Dump().toStdString();
    // The client is killed last, once its output and files have been read.
    lobby.KillClient();
}

void AppTest::StartClient(const QString &line,
                          const std::vector<std::pair<QString, QString>> &extraEnv)
{
    StartClientWithArguments({line}, extraEnv);
}

void AppTest::StartClientWithArguments(const QStringList &arguments,
                                       const std::vector<std::pair<QString, QString>> &extraEnv)
{
    // XDG_DATA_HOME points into the test's folder, so the scans in TearDown also cover the score
    // record.
    std::vector<std::pair<QString, QString>> env{
        {QStringLiteral("MORVASK_TRACE"), tracePath},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
        // The player's files (the score record) go to the test's folder, never to the home.
        {QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data"))}};
    // The caller's variables come after these defaults in the list handed to the lobby.
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // As a gtest ASSERT in a void helper, a failure here returns only from this function.
    ASSERT_TRUE(lobby.StartClientWithArguments(clientProgram, arguments, env));
}

bool AppTest::ClientRunning()
{
    QProcess *p = lobby.Client();
    // Client() may be null before any start, which counts as not running.
    return p && p->state() != QProcess::NotRunning;
}

bool AppTest::WaitForClientExit(int timeoutMs)
{
    return lobby.WaitForClientExit(timeoutMs);
}

std::vector<TraceEntry> AppTest::TraceEntries() const
{
    std::vector<TraceEntry> entries;
    QFile f(tracePath);
    // A trace file that is missing or unreadable gives no entries, so a wait keeps polling until
    // the client writes one.
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    // Empty lines, such as the one after the final newline, are skipped.
    for (const QByteArray &raw : f.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        const QString text = QString::fromUtf8(raw);
        // Each raw line is "ms\tkind\t...". For "1234\tsysmsg\t0\thi", ms is 1234 and line is
        // "sysmsg\t0\thi".
        entries.push_back({text.section(QLatin1Char('\t'), 0, 0).toLongLong(),
                           text.section(QLatin1Char('\t'), 1)});
    }
    return entries;
}

QStringList AppTest::Trace() const
{
    QStringList lines;
    for (const TraceEntry &e : TraceEntries())
        lines << e.line;
    return lines;
}

int AppTest::TraceCount(const QString &line) const
{
    return int(Trace().count(line));
}

qint64 AppTest::TraceTime(const QString &line, int occurrence) const
{
    for (const TraceEntry &e : TraceEntries()) {
        // The counter drops only on matching lines. With occurrence 1, the first match takes it to
        // 0 and the second match is returned.
        if (e.line == line && occurrence-- == 0)
            return e.ms;
    }
    return -1;
}

bool AppTest::WaitForTrace(const QString &line, int timeoutMs, int count)
{
    return peers::WaitUntil([&] { return TraceCount(line) >= count; }, timeoutMs);
}

std::vector<std::uint32_t> AppTest::Posts() const
{
    std::vector<std::uint32_t> posts;
    for (const peers::LobbyMessage &m : lobby.Messages())
        if (!m.send)
            posts.push_back(m.message);
    return posts;
}

int AppTest::PostCount(std::uint32_t message) const
{
    int n = 0;
    // The comparison adds 1 for each equal message and 0 otherwise.
    for (const std::uint32_t m : Posts())
        n += m == message;
    return n;
}

bool AppTest::WaitForPost(std::uint32_t message, int count, int timeoutMs)
{
    return peers::WaitUntil([&] { return PostCount(message) >= count; }, timeoutMs);
}

int AppTest::SysCommandCount(std::uint32_t command) const
{
    int n = 0;
    // Only sends with this wParam count; posts of the same number are left out.
    for (const peers::LobbyMessage &m : lobby.MessagesNumbered(kSysCommand))
        n += m.send && m.wParam == command;
    return n;
}

bool AppTest::WaitForSysCommand(std::uint32_t command, int count, int timeoutMs)
{
    return peers::WaitUntil([&] { return SysCommandCount(command) >= count; }, timeoutMs);
}

bool AppTest::PostToTable(std::uint32_t message)
{
    return lobby.PostToWindow(kTableCaption, message);
}

QString AppTest::Dump()
{
    QString out = QStringLiteral("--- client trace ---\n");
    for (const TraceEntry &e : TraceEntries())
        out += QString::number(e.ms) + QLatin1Char('\t') + e.line + QLatin1Char('\n');
    out += QStringLiteral("--- lobby messages ---\n");
    for (const peers::LobbyMessage &m : lobby.Messages())
        out += QStringLiteral("%1 ms %2 0x%3 %4 %5\n")
                   .arg(m.atMs)
                   .arg(m.send ? QStringLiteral("send") : QStringLiteral("post"))
                   .arg(m.message, 0, 16)
                   .arg(m.wParam)
                   .arg(m.lParam);
    out += QStringLiteral("--- blocks received by the server ---\n");
    for (const peers::ReceivedBlock &b : server.Received())
        out += QStringLiteral("%1 ms connection %2 instruction %3\n")
                   .arg(b.atMs)
                   .arg(b.connection)
                   .arg(b.Instruction());
    QString output = QString::fromUtf8(ClientOutput());
    // The client's output is printed with every secret replaced by "<secret>".
    for (const QString &secret : secrets)
        output.replace(secret, QStringLiteral("<secret>"));
    return out + QStringLiteral("--- client output ---\n") + output + QLatin1Char('\n');
}

} // namespace app_test
