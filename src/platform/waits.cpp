/*
 * Implements the waits. Both message-pumping waits share WaitWithMessages, which reruns a nested
 * QEventLoop under a single-shot timer until a predicate on the elapsed clock time holds.
 * SleepSeconds blocks the thread instead, and a test can switch it off through g_skipSleeps.
 */
#include "platform/waits.h"

#include "platform/clock.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace {

bool g_skipSleeps = false;

// Runs a nested event loop until done(elapsed) holds, waking at least every `slice` ms so a
// driven clock is noticed too.
template<typename Done> void WaitWithMessages(Done done, std::uint32_t hint)
{
    const std::uint32_t start = platform::TickCountMs();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (;;) {
        const std::uint32_t elapsed = platform::TickCountMs() - start;
        if (done(elapsed))
            return;
        // Each slice is capped at 50 ms so a clock that jumps is noticed promptly; once elapsed
        // passes the hint, the loop wakes every 1 ms.
        const std::uint32_t left = hint > elapsed ? hint - elapsed : 1;
        timer.start(static_cast<int>(std::min<std::uint32_t>(left, 50)));
        loop.exec();
    }
}

} // namespace

void WaitMsWithMessages(int ms)
{
    if (ms <= 0)
        return;
    const auto target = static_cast<std::uint32_t>(ms);
    WaitWithMessages([target](std::uint32_t elapsed) { return elapsed >= target; }, target);
}

void WaitSecondsWithMessages(float sec)
{
    if (!(sec > 0.0f)) {
        // "More than 0 seconds" still lets one turn of the loop run.
        QEventLoop().processEvents();
        return;
    }
    const double targetMs = static_cast<double>(sec) * 1000.0;
    // Elapsed must exceed the target, so the hint is one millisecond past it: 0.0101 s gives 10.1
    // ms and a hint of ceil(10.1)+1 = 12.
    WaitWithMessages([targetMs](std::uint32_t elapsed) { return elapsed > targetMs; },
                     static_cast<std::uint32_t>(std::ceil(targetMs)) + 1);
}

void SkipSleepsForTesting(bool skip)
{
    g_skipSleeps = skip;
}

void SleepSeconds(float sec)
{
    if (!(sec > 0.0f) || g_skipSleeps)
        return;
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<long long>(static_cast<double>(sec) * 1e6)));
}
