#pragma once
// Waits. The two "with messages" waits run a nested event loop, so every other handler of the
// program (socket data, timers, input) may run meanwhile; callers rely on that. SleepSeconds
// blocks the thread and runs nothing.

// Waits until ms milliseconds have passed on the millisecond clock.
void WaitMsWithMessages(int ms);

// Waits until more than sec seconds have passed since the call.
void WaitSecondsWithMessages(float sec);

// Suspends the thread for sec seconds; the event loop does not run.
void SleepSeconds(float sec);

// A test that drives the clock may skip the thread's sleeps as well (SleepSeconds returns at
// once) until it passes false.
void SkipSleepsForTesting(bool skip);
