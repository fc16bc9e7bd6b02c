#pragma once
// Ends the process at once, the way the table client ends on its fatal paths: the trace gets
// its `end` line and nothing after the call runs (no destructors, no event loop).
#include <functional>

[[noreturn]] void EndProgram(const char *reason);

// A test that must not end quietly (a fuzz target) is told the reason first; the hook may end
// the process its own way (abort). When it returns, the program ends as always.
void SetEndProgramHookForTesting(std::function<void(const char *reason)> hook);
