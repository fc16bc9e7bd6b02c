/*
 * Runs a client program in a QProcess whose environment points the trace file, the data folder and
 * the runtime folder into a temporary folder owned by this object, on the offscreen Qt platform.
 * The constructor settles the runtime folder. RunAs, if used, must come before Start so its prefix
 * wraps the program. Start or Run launches it, and WaitForExit, WaitForTrace, Output and Trace
 * then read what it did. The destructor kills a child still running.
 */
#include "client_process.h"

#include "wait.h"

#include <QDir>
#include <QFile>
#include <QLatin1Char>
#include <QProcessEnvironment>

#include <unistd.h>

namespace table_test {

ClientProcess::ClientProcess(const QString &program, const QString &runtimeDir)
    : program_(program), runtimeDir_(runtimeDir)
{
    // With no runtime folder given, a "run" subfolder of the temporary folder is made and limited
    // to its owner; RunAs compares against this same path to tell whether this object made the
    // folder.
    if (runtimeDir_.isEmpty()) {
        runtimeDir_ = dir_.filePath(QStringLiteral("run"));
        QDir().mkpath(runtimeDir_);
        QFile::setPermissions(runtimeDir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

ClientProcess::~ClientProcess()
{
    // Stops a child that is still running before the members are destroyed, waiting up to 5 s
    // inside Kill.
    Kill();
}

QString ClientProcess::TraceFile() const
{
    return dir_.filePath(QStringLiteral("trace.txt"));
}

std::vector<std::pair<QString, QString>> ClientProcess::Environment() const
{
    return {{QStringLiteral("MORVASK_TRACE"), TraceFile()},
            {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
            {QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data"))}};
}

bool ClientProcess::RunAs(const QStringList &prefix, uid_t uid, gid_t gid)
{
    prefix_ = prefix;
    // The temporary folder holding the trace and data goes to the target user first. If that
    // fails, false is returned and the runtime folder is not touched, though prefix_ has already
    // been kept.
    if (::chown(QFile::encodeName(dir_.path()).constData(), uid, gid) != 0)
        return false;
    // The runtime folder too, when it is the one made here.
    return runtimeDir_ != dir_.filePath(QStringLiteral("run")) ||
           ::chown(QFile::encodeName(runtimeDir_).constData(), uid, gid) == 0;
}

void ClientProcess::Start(const QString &commandLine,
                          const std::vector<std::pair<QString, QString>> &extraEnv)
{
    // Starts from the caller's environment. The order of inserts lets extraEnv override both the
    // variables from Environment() and the runtime folder variable.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : Environment())
        env.insert(name, value);
    env.insert(QStringLiteral("MORVASK_RUNTIME_DIR"), runtimeDir_);
    for (const auto &[name, value] : extraEnv)
        env.insert(name, value);
    process_.setProcessEnvironment(env);
    QStringList args;
    // A null commandLine passes no argument, while an empty but non-null one passes one empty
    // argument.
    if (!commandLine.isNull())
        args << commandLine;
    if (prefix_.isEmpty()) {
        process_.start(program_, args);
    } else {
        // The prefix's first word becomes the program; its other words, then program_ and the
        // argument, follow as arguments: {"p", "-x"} runs p -x program_ commandLine.
        process_.start(prefix_.first(), prefix_.mid(1) << program_ << args);
    }
    // Waits at most 10 s; a launch that fails is not reported here.
    process_.waitForStarted(10000);
}

bool ClientProcess::Run(const QString &commandLine,
                        const std::vector<std::pair<QString, QString>> &extraEnv, int timeoutMs)
{
    Start(commandLine, extraEnv);
    return WaitForExit(timeoutMs);
}

bool ClientProcess::WaitForExit(int timeoutMs)
{
    if (process_.state() == QProcess::NotRunning)
        return true;
    // True at once when the process is not running; otherwise true as soon as WaitUntil sees it
    // stop, and false when timeoutMs passes first.
    return peers::WaitUntil([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
}

void ClientProcess::Kill()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

int ClientProcess::ExitCode() const
{
    // A running child has no code yet, and a killed or crashed one did not exit normally; both
    // read as -1.
    return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit
               ? process_.exitCode()
               : -1;
}

QByteArray ClientProcess::Output()
{
    // Reading the pipe consumes it, so each call appends the new bytes to output_ and returns
    // everything read since the start.
    output_ += process_.readAllStandardOutput();
    return output_;
}

QByteArray ClientProcess::ErrorOutput()
{
    errorOutput_ += process_.readAllStandardError();
    return errorOutput_;
}

QStringList ClientProcess::Trace() const
{
    QStringList lines;
    QFile f(TraceFile());
    // Before the program has written a trace there is no file, and the result is an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    // Each non-empty line loses its first tab-separated field, the time stamp: "12.3\tkind\ta"
    // becomes "kind\ta".
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.isEmpty())
            lines << QString::fromUtf8(line).section(QLatin1Char('\t'), 1);
    }
    return lines;
}

bool ClientProcess::WaitForTrace(const QString &line, int timeoutMs)
{
    // Rereads the whole file on each poll; a match needs a whole traced line equal to line, not a
    // substring.
    return peers::WaitUntil([&] { return Trace().contains(line); }, timeoutMs);
}

QString TraceLine(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

} // namespace table_test
