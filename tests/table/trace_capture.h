#pragma once
// Runs code with the event trace on and gives back what it traced. The trace picks its file
// once per process, on first use; so the code runs in a fresh child process (a death test that
// re-runs this test alone), which inherits the file's name from here.
#include <QByteArray>
#include <QFile>
#include <QLatin1Char>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace testing_support {

// The traced lines without their time: "kind\tfield\t...".
inline QStringList TraceOf(const std::function<void()> &body)
{
    QTemporaryDir dir;
    const QByteArray inherited = qgetenv("MORVASK_TRACE");
    const QString path = inherited.isEmpty() ? dir.filePath(QStringLiteral("trace.txt"))
                                             : QString::fromUtf8(inherited);
    if (inherited.isEmpty())
        qputenv("MORVASK_TRACE", path.toUtf8());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    if (inherited.isEmpty())
        qunsetenv("MORVASK_TRACE");

    QStringList lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no trace written";
        return lines;
    }
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.isEmpty())
            lines << QString::fromUtf8(line).section(QLatin1Char('\t'), 1);
    }
    return lines;
}

} // namespace testing_support
