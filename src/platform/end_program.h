#pragma once
// Ends the process at once, the way the table client ends on its fatal paths: the trace gets
// its `end` line and nothing after the call runs (no destructors, no event loop).
//
// The exit status tells a shell or a lobby script why: 0 for an end the player or the lobby
// asked for (and a spectated table that ended), 1 for a failure, 2 for a command line that is
// missing or cannot be used. A non-zero end also writes one line "morvask: <why>" to standard
// error for the administrator; the player's messages stay in the message boxes.
#include <QString>

#include <functional>

enum class EndStatus : int {
    Failure = 1,
    BadCommandLine = 2,
};

// The end the player or the lobby asked for: status 0, nothing on standard error.
[[noreturn]] void EndProgram(const char *reason);

// An end on a failure. why is plain words, never the credential or the proxy password; control
// characters in it are written as blanks, so it stays one line.
[[noreturn]] void EndProgramOnFailure(EndStatus status, const char *reason, const QString &why);

// A test that must not end quietly (a fuzz target) is told the reason first; the hook may end
// the process its own way (abort). When it returns, the program ends as always.
void SetEndProgramHookForTesting(std::function<void(const char *reason)> hook);
