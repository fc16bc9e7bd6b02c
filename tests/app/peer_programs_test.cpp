// The pieces of the demo as the demo runs them: the table server program and the lobby
// program, each a process of its own, the lobby starting the client; the lobby then asks the
// client through its command input and hears the answer.
#include "wait.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program of the test's, its output gathered; killed with the test.
class Program
{
public:
    explicit Program(const QString &path, const QStringList &args,
                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(path, args);
        process_.waitForStarted(5000);
    }
    ~Program()
    {
        // The lobby program ends the client it started when it quits; a kill would leave it.
        if (!quitCommand_.isEmpty() && process_.state() != QProcess::NotRunning) {
            process_.write(quitCommand_);
            process_.waitForFinished(3000);
        }
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    QString Output()
    {
        output_ += process_.readAll();
        return QString::fromUtf8(output_);
    }
    bool WaitForOutput(const QString &text, int timeoutMs)
    {
        return peers::WaitUntil([&] { return Output().contains(text); }, timeoutMs);
    }
    void Write(const QByteArray &command) { process_.write(command); }
    void SetQuitCommand(const QByteArray &command) { quitCommand_ = command; }
    QProcess &Process() { return process_; }

private:
    QProcess process_;
    QByteArray output_;
    QByteArray quitCommand_;
};

bool WaitForFileText(const QString &path, const QString &text, int timeoutMs)
{
    return peers::WaitUntil(
        [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(text);
        },
        timeoutMs);
}

TEST(PeerPrograms, LobbyProgramStartsTheClientAgainstTheServerProgram)
{
    QTemporaryDir dir;
    Program server(QStringLiteral(MORVASK_PEER_SERVER), {QStringLiteral("--accept-login")});
    ASSERT_TRUE(server.WaitForOutput(QStringLiteral("\n"), 5000));
    const QRegularExpressionMatch port =
        QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\n"))
            .match(server.Output());
    ASSERT_TRUE(port.hasMatch()) << server.Output().toStdString();

    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MORVASK_TRACE"), trace);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The built-in lobby caption and the designed window caption, as in the demo.
    const QString line =
        QStringLiteral("demo$demo-password$127.0.0.1$%1$演示桌$0$$$$$0$$$").arg(port.captured(1));
    Program lobby(QStringLiteral(MORVASK_PEER_LOBBY),
                  {QStringLiteral("--runtime-dir"), dir.filePath(QStringLiteral("run")),
                   QStringLiteral("--start"), QStringLiteral(MORVASK_BINARY),
                   QStringLiteral("--line"), line},
                  env);
    lobby.SetQuitCommand("quit\n");

    ASSERT_TRUE(WaitForFileText(trace, QStringLiteral("sysmsg\t0\t连接服务器成功！"), 15000))
        << lobby.Output().toStdString();
    EXPECT_TRUE(server.WaitForOutput(QStringLiteral("connection 1 sent instruction 18"), 3000));
    EXPECT_TRUE(lobby.WaitForOutput(QStringLiteral("post\t0x303"), 3000));

    // The lobby's query: no game runs, the client answers 0x400.
    lobby.Write("post 0x465\n");
    EXPECT_TRUE(lobby.WaitForOutput(QStringLiteral("post\t0x400"), 3000))
        << lobby.Output().toStdString();
    EXPECT_FALSE(lobby.Output().contains(QStringLiteral("demo-password")));
    EXPECT_FALSE(server.Output().contains(QStringLiteral("demo-password")));

    // Quitting the lobby ends the client it started.
    lobby.Write("quit\n");
    EXPECT_TRUE(lobby.Process().waitForFinished(5000));
}

} // namespace
