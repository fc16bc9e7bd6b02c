#include "platform/end_program.h"
#include "platform/trace.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(Trace, EndProgramWritesEndLineAndExitsAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    // The trace opens its file on first use; a forked child (the "fast" style) sees the path
    // chosen here and opens the file itself.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            qputenv("MORVASK_TRACE", path.toUtf8());
            platform::Trace("notice", {QStringLiteral("a\tb\nc"), QStringLiteral("你好")});
            EndProgram("ring overflow");
            std::abort(); // never reached
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    const QList<QByteArray> first = lines[0].split('\t');
    ASSERT_EQ(first.size(), 4);
    bool isNumber = false;
    first[0].toLongLong(&isNumber);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(first[1], "notice");
    EXPECT_EQ(first[2], "a b c");
    EXPECT_EQ(QString::fromUtf8(first[3]), QStringLiteral("你好"));
    EXPECT_EQ(lines[1].split('\t').value(1), "end");
    EXPECT_EQ(lines[1].split('\t').value(2), "ring overflow");
}

TEST(Trace, EndProgramTellsATestHookTheReasonFirst)
{
    // A hook that returns: the program still ends as always.
    EXPECT_EXIT(
        {
            SetEndProgramHookForTesting(
                [](const char *reason) { std::fprintf(stderr, "hook: %s\n", reason); });
            EndProgram("unload");
        },
        testing::ExitedWithCode(0), "hook: unload");
    // A hook that ends the process its own way.
    EXPECT_EXIT(
        {
            SetEndProgramHookForTesting([](const char *) { std::_Exit(3); });
            EndProgram("unload");
        },
        testing::ExitedWithCode(3), "");
}

} // namespace
