#pragma once
// Ends the process at once, the way the table client ends on its fatal paths: the trace gets
// its `end` line and nothing after the call runs (no destructors, no event loop).

[[noreturn]] void EndProgram(const char *reason);
