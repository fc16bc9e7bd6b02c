#pragma once
// The scheduler's tick sleeps while nothing needs it: an idle table then wakes the process only
// for the keep-alive and for what the window system or the server sends, instead of 20 times a
// second.
//
// A tick ends asleep (its timer stopped) when TickHasWork is false. The tick is woken by the
// event loop itself: while it sleeps, every aboutToBlock and every awake of the main thread's
// event dispatcher asks TickHasWork again and starts the timer when it holds. Any work of the
// tick is made by code that runs from the event loop (socket data or a state change, a click or
// a key, a lobby message, a form timer, start-up), and the dispatcher emits one of the two
// signals after every batch of events it delivers and before it blocks again: the unix
// dispatcher emits awake at the start of each pass and aboutToBlock before its poll, the glib
// one aboutToBlock before its iteration and awake after it, so the check runs on both (and on
// every platform plugin) without waking the tick for events that leave it nothing to do. This
// needs no wake call at the many places that arm a slot, and a place added later cannot forget
// one.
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
