#pragma once
// Bounded waits for tests and peers: the message loop runs while the condition is polled.
#include <functional>

namespace peers {

// Runs the message loop until cond() holds or timeoutMs has passed; returns cond()'s last
// value.
bool WaitUntil(const std::function<bool()> &cond, int timeoutMs);

// Runs the message loop for ms milliseconds, and at least once however late the thread comes
// back from a wait of the machine's: RunEventsFor(0) delivers what is already posted.
void RunEventsFor(int ms);

} // namespace peers
