#include "platform/clock.h"
#include "platform/waits.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class DrivenClock : public testing::Test
{
protected:
    void TearDown() override { platform::SetTickSourceForTesting(nullptr); }
};

TEST(Waits, MessagesRunDuringWaitAndNotDuringSleep)
{
    int fired = 0;
    QTimer::singleShot(10, [&] { ++fired; });
    SleepSeconds(0.05f);
    EXPECT_EQ(fired, 0);
    WaitMsWithMessages(60);
    EXPECT_EQ(fired, 1);

    QTimer::singleShot(10, [&] { ++fired; });
    WaitSecondsWithMessages(0.1f);
    EXPECT_EQ(fired, 2);
}

TEST(Waits, LastAtLeastTheRequestedTime)
{
    QElapsedTimer t;
    t.start();
    WaitMsWithMessages(120);
    EXPECT_GE(t.elapsed(), 119);
    t.restart();
    WaitSecondsWithMessages(0.15f);
    EXPECT_GE(t.elapsed(), 149);
    t.restart();
    SleepSeconds(0.1f);
    EXPECT_GE(t.elapsed(), 99);
}

TEST(Waits, ZeroReturnsAtOnce)
{
    QElapsedTimer t;
    t.start();
    WaitMsWithMessages(0);
    WaitSecondsWithMessages(0.0f);
    SleepSeconds(0.0f);
    WaitMsWithMessages(-5);
    // Generous: only a wait that did not return at once could take this long.
    EXPECT_LT(t.elapsed(), 1000);
}

TEST(Waits, ASkippedSleepReturnsAtOnceUntilSwitchedBack)
{
    QElapsedTimer t;
    t.start();
    SkipSleepsForTesting(true);
    SleepSeconds(30.0f);
    SkipSleepsForTesting(false);
    // Generous: a sleep that was not skipped takes 30 s.
    EXPECT_LT(t.elapsed(), 10000);
    t.restart();
    SleepSeconds(0.1f);
    EXPECT_GE(t.elapsed(), 99);
}

TEST_F(DrivenClock, WaitEndsAcrossAClockWrap)
{
    // The clock stands 30 ms before the wrap and advances 10 ms per reading.
    std::uint32_t now = 0xFFFFFFFFu - 30;
    int readings = 0;
    platform::SetTickSourceForTesting([&] {
        ++readings;
        const std::uint32_t v = now;
        now += 10;
        return v;
    });
    WaitMsWithMessages(100);
    // start reading, then one reading per 10 ms until 100 ms have passed
    EXPECT_EQ(readings, 11);
    readings = 0;
    now = 0xFFFFFFFFu - 5;
    WaitSecondsWithMessages(0.05f);
    // more than 50 ms: readings at 0, 10, ..., 60
    EXPECT_EQ(readings, 7);
}

} // namespace
