#pragma once
// Runs a client program (the morvask binary or the window probe) as a process of its own, on the
// offscreen platform, with its trace and runtime folder in a temporary folder.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace table_test {

class ClientProcess
{
public:
    // An empty runtime folder gives the process one of its own.
    explicit ClientProcess(const QString &program, const QString &runtimeDir = {});
    ~ClientProcess();

    QString RuntimeDir() const { return runtimeDir_; }
    QString TraceFile() const;
    // The variables a process started by another (the test lobby) needs for the same trace.
    std::vector<std::pair<QString, QString>> Environment() const;

    // Starts the program through prefix, a command that runs the rest as the user uid (such as
    // setpriv), and gives that user the folder of the trace and data; false when it cannot.
    // Before Start.
    bool RunAs(const QStringList &prefix, uid_t uid, gid_t gid);

    void Start(const QString &commandLine,
               const std::vector<std::pair<QString, QString>> &extraEnv = {});
    // Runs to the end (bounded); false when it did not end in time.
    bool Run(const QString &commandLine,
             const std::vector<std::pair<QString, QString>> &extraEnv = {}, int timeoutMs = 20000);
    bool WaitForExit(int timeoutMs);
    void Kill();
    // The status of a process that ended by itself; -1 for one killed or crashed.
    int ExitCode() const;
    // What it wrote to standard output, and to standard error.
    QByteArray Output();
    QByteArray ErrorOutput();

    // The traced lines without their time stamps: "kind\tfield\t...".
    QStringList Trace() const;
    // Waits with the message loop running until a traced line equals line.
    bool WaitForTrace(const QString &line, int timeoutMs);

private:
    QString program_;
    QStringList prefix_;
    QTemporaryDir dir_;
    QString runtimeDir_;
    QProcess process_;
    QByteArray output_;
    QByteArray errorOutput_;
};

// "kind\tfield1\tfield2"
QString TraceLine(const QStringList &fields);

} // namespace table_test
