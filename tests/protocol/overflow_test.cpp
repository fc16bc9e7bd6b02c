// A full receive ring or proxy reply buffer restores the lobby window and ends the program. The
// ending paths run in a child process (death tests); the child writes to stderr and to the
// trace, so the parent sees that the restore ran and that it ran before the end.
#include "platform/trace.h"
#include "protocol/protocol_hooks.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol_test_support.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class Overflow : public ProtocolStateTest
{
protected:
    void SetUp() override
    {
        ProtocolStateTest::SetUp();
        // The death test's child is a fresh run of this binary that finds the parent's trace
        // path already set and writes there.
        if (qEnvironmentVariableIsSet("MORVASK_TRACE")) {
            tracePath_ = qEnvironmentVariable("MORVASK_TRACE");
            return;
        }
        ASSERT_TRUE(dir_.isValid());
        tracePath_ = dir_.filePath(QStringLiteral("trace.txt"));
        qputenv("MORVASK_TRACE", tracePath_.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("MORVASK_TRACE");
        ProtocolStateTest::TearDown();
    }

    // The kinds and first fields of the trace lines, e.g. "lobby restore", "end receive ...".
    QStringList TraceEvents() const
    {
        QStringList events;
        QFile f(tracePath_);
        if (!f.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 3)
                events << QString::fromUtf8(fields[1] + ' ' + fields[2]);
        }
        return events;
    }

    static void InstallRestoreHook()
    {
        g_ProtocolHooks.RestoreLobbyWindow = [] {
            std::fputs("restore-lobby-ran\n", stderr);
            platform::Trace("lobby", {QStringLiteral("restore")});
        };
    }

private:
    QTemporaryDir dir_;
    QString tracePath_;
};

TEST_F(Overflow, ReceiveRingHoldsOneByteLessThanItsSize)
{
    ReceiveArrival(QByteArray(kRingSize - 1, 'a'));
    EXPECT_EQ(RingBytesHeld(g_nRecvRead, g_nRecvWrite), kRingSize - 1);
    EXPECT_TRUE(ReceivedBlockWaiting());
}

TEST_F(Overflow, OneMoreByteRestoresTheLobbyAndEnds)
{
    EXPECT_EXIT(
        {
            InstallRestoreHook();
            ReceiveArrival(QByteArray(kRingSize - 1, 'a'));
            ReceiveArrival(QByteArray(1, 'b'));
            std::fputs("returned\n", stderr);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "restore-lobby-ran\nmorvask: the table server sent more");
    EXPECT_EQ(TraceEvents(), (QStringList{QStringLiteral("lobby restore"),
                                          QStringLiteral("end receive ring overflow")}));
}

TEST_F(Overflow, ARingThatIsPartlyTakenOverflowsAtTheReadIndex)
{
    EXPECT_EXIT(
        {
            InstallRestoreHook();
            ReceiveArrival(QByteArray(kRingSize - 1, 'a'));
            while (TakeReceivedBlock() == TakeResult::Dispatch) {
            }
            // 127 blocks are gone, 271 bytes remain: 34,544 more fit, the next one does not.
            ReceiveArrival(QByteArray(kRingSize - 272, 'c'));
            std::fputs("still-running\n", stderr);
            ReceiveArrival(QByteArray(1, 'd'));
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "still-running\nrestore-lobby-ran\nmorvask: ");
}

TEST_F(Overflow, OneArrivalLargerThanTheRingEndsInTheMiddle)
{
    EXPECT_EXIT(
        {
            InstallRestoreHook();
            ReceiveArrival(QByteArray(kRingSize + 500, 'a'));
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "restore-lobby-ran\nmorvask: the table server sent more");
}

TEST_F(Overflow, WithoutALobbyHookTheProgramStillEnds)
{
    EXPECT_EXIT(
        {
            ReceiveArrival(QByteArray(kRingSize, 'a'));
            std::_Exit(3);
        },
        testing::ExitedWithCode(1),
        "^morvask: the table server sent more than the receive ring holds");
    EXPECT_EQ(TraceEvents(), QStringList{QStringLiteral("end receive ring overflow")});
}

TEST_F(Overflow, ProxyBufferOf1024BytesWithoutAResetEnds)
{
    EXPECT_EXIT(
        {
            InstallRestoreHook();
            int replies = 0;
            g_ProtocolHooks.HandleProxyReply = [&] { ++replies; };
            g_bGameMode = false;
            ReceiveArrival(QByteArray(1023, 'p'));
            if (replies != 1)
                std::_Exit(4);
            std::fputs("1023-kept\n", stderr);
            ReceiveArrival(QByteArray(1, 'q'));
            std::_Exit(3);
        },
        testing::ExitedWithCode(1),
        "1023-kept\nrestore-lobby-ran\nmorvask: the SOCKS5 proxy sent more");
    EXPECT_EQ(TraceEvents(), (QStringList{QStringLiteral("lobby restore"),
                                          QStringLiteral("end proxy reply buffer overflow")}));
}

} // namespace
