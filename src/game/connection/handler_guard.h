#pragma once
// Handlers that wait with the message loop running. While a handler of a server instruction
// waits (the deal's flights, an animation), every other event of the program runs: window
// messages of the lobby, the player's clicks, form timers, socket data. A request among them
// that leaves or clears the table would otherwise run in the middle of the handler, and the
// handler would then go on with a cleared table and set the game running again.
//
// The dispatcher holds a HandlerScope around every handler. While one is held:
//   - no further block is dispatched: the scheduler's tick does nothing (it never nests), and a
//     dispatch asked for meanwhile is deferred as a copy of its block;
//   - the requests that leave, clear or reconnect the table are deferred: they pass through
//     RunOutsideHandlers, which queues them; they run in arrival order once the outermost
//     handler has returned, still before the dispatcher returns to the tick. These are the
//     lobby's close, leave and connect requests, the leave choices of the exit confirmation and
//     of the notice window, and the reconnection's attempts and its giving up.
//
// A handler that waits must:
//   1. wait only with WaitMsWithMessages / WaitSecondsWithMessages, never spin on events;
//   2. take a TableWatch before its first wait and, after every wait, return at once when
//      Left() holds (the window is gone, or a path that could not be deferred cleared the
//      table), touching nothing more;
//   3. bound every wait that waits for something to happen (a moving picture, a loaded frame),
//      so that it ends even when that never comes.
// New code that starts such a request from an outside event (a window signal, a window message,
// a form timer) passes it through RunOutsideHandlers.
#include <QString>

#include <cstdint>
#include <functional>

// Held by the dispatcher while it runs a handler; the outermost one runs the deferred requests
// when it goes.
class HandlerScope
{
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;
};

// A handler runs (or the requests deferred during one are being run).
bool HandlerRunning();

// Runs request now, or, while a handler runs, queues it behind the requests already deferred
// and traces it as ("deferred", name). With once set, a request of that name already queued is
// not queued again (a timer that fires again while the handler still waits).
void RunOutsideHandlers(const QString &name, std::function<void()> request, bool once = false);

// Counted by every clearing of the table after a way out.
void NoteTableCleared();
// Tests watch the table as it is when a clearing begins.
inline std::function<void()> g_OnTableCleared;

// Taken by a waiting handler before its first wait.
class TableWatch
{
public:
    TableWatch();
    // The table window is gone, the table was cleared, the local seat changed or the game that
    // ran when the watch was taken has ended (a leave or a departure) since it was taken.
    bool Left() const;

private:
    std::uint32_t clears_ = 0;
    int seatBit_ = 0;
    bool inGame_ = false;
};
