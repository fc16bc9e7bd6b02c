/*
 * Starts the probe executable named by MORVASK_PROBE in a process of its own, using Qt's offscreen
 * platform and a fresh temporary folder. The probe gets 20 s and is killed after that. The result
 * holds whether the probe finished, its exit code and its standard output. When tracing is asked
 * for, it also holds the lines of the trace file, split at tabs with the leading time stamp taken
 * off. The trace file is read before the temporary folder is removed at return.
 */
#include "probe_runner.h"

#include <QFile>
#include <QLatin1Char>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace probe {

Result Run(const QString &what, const std::vector<std::pair<QString, QString>> &env, bool trace)
{
    Result result;
    QTemporaryDir dir;
    if (!dir.isValid())
        return result;
    const QString traceFile = dir.filePath(QStringLiteral("trace.txt"));
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A MORVASK_TRACE inherited from the test's own environment is removed, so only traced runs
    // write a trace. Entries in env are inserted last and can override both variables.
    e.remove(QStringLiteral("MORVASK_TRACE"));
    if (trace)
        e.insert(QStringLiteral("MORVASK_TRACE"), traceFile);
    for (const auto &[name, value] : env)
        e.insert(name, value);
    QProcess p;
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(MORVASK_PROBE), {what});
    result.finished = p.waitForFinished(20000);
    // After a kill, exitCode is whatever QProcess reports for the killed process, and finished
    // stays false for the caller to check.
    if (!result.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    result.exitCode = p.exitCode();
    result.output = p.readAllStandardOutput();
    QFile f(traceFile);
    if (trace && f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
            bool isNumber = false;
            // Drops the first field. If it was not a number, a marker takes its place, so a line
            // without a time stamp still shows up and fails comparisons instead of losing a real
            // field.
            fields.takeFirst().toLongLong(&isNumber);
            if (!isNumber)
                fields.prepend(QStringLiteral("<no time stamp>"));
            result.trace.push_back(fields);
        }
    }
    return result;
}

} // namespace probe
