#pragma once
// The scheduler's tick sleeps while nothing needs it: an idle table then wakes the process only
// for the keep-alive and for what the window system or the server sends, instead of 20 times a
// second.
//
// A tick ends asleep (its timer stopped) when TickHasWork is false. The event loop itself wakes
// it: while it sleeps, every aboutToBlock and every awake of the main thread's event dispatcher
// asks TickHasWork again and starts the timer when it holds. All work of the tick is made by
// code that the event loop runs (socket data or a state change, a click or a key, a lobby
// message, a form timer, start-up), and the dispatchers we run on, glib's and the unix one (the
// offscreen and xcb plugins use them or subclasses of them), emit one of the two signals between
// a pass that delivered events and the next block. So no wake is needed at the many places that
// arm a slot (a place added later cannot forget one), and events that leave the tick nothing to
// do do not wake it. The wake starts the timer: the next tick comes one period later.
class MainForm;

// Whether a tick would find anything to do, now or by counting on: a slot armed (the receive
// slot only with a block waiting, the link watch only with the link not connected), a claim
// countdown, a hand (the silence watchdog counts every receive pass), a result collection that
// may stall, or a handler running.
bool TickHasWork(const MainForm &form);

// The end of a tick: starts the timer again, or leaves it stopped and the tick asleep.
void EndTick(MainForm &form);

// The tick sleeps: its timer is stopped until TickHasWork holds at an event-loop pass.
bool TickAsleep();

// Stops the tick for good (leaving or ending the table): it stays stopped whatever the event
// loop sees, until something starts its timer again.
void StopSchedulerTick(MainForm &form);

// Connects the wake to the event dispatcher of the thread that runs the form; disconnected with
// the form. The tick starts awake.
void WakeTickOnWork(MainForm &form);
