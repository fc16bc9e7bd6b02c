/*
 * Runs a program with its standard output and error merged, waits up to ten minutes, and returns
 * the output only after a normal exit with code 0.
 */
#include "run_to_end.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace app_test {

std::optional<QString> RunToEnd(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    const bool finished = p.waitForFinished(600000);
    const QString output = QString::fromLocal8Bit(p.readAll());
    // A timeout, a crash and a nonzero exit code all fail the test in the same way, with the
    // output shown.
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed:\n" << output.toStdString();
        return std::nullopt;
    }
    return output;
}

} // namespace app_test
