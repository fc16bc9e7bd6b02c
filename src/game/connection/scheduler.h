#pragma once
// The protocol's main loop: the 50 ms tick of TimerBong and the keep-alive of TimerKeepAlive,
// both timers of the table window. A tick stops its own timer while it runs, so it never
// overlaps another and nothing is sent or dispatched while something inside it waits. At its
// end it starts the timer again whenever anything may need a further tick (tick_sleep.h:
// TickHasWork); otherwise it sleeps, and the event loop starts the timer again as soon as an
// event gives it work, so an idle table costs no wake-ups of its own.
//
// Per tick, in this order: the tick counts, the send slot (one queued block), the receive slot
// (the silence watchdog and one received block), the login slot, the chat-button blink, the
// claim countdown, the play countdown, the ready countdown and the link watch.
#include <QString>

inline constexpr int kSchedulerIntervalMs = 50;
inline constexpr int kKeepAliveIntervalMs = 5000;

// Passes of the receive slot without a block after which a hand's link counts as dead (a
// black-box test may shorten it: silence_bound.h).
inline constexpr int kSilencePassesMax = 4999;
inline const QString kSilenceLine = QStringLiteral("已经与服务器断开连接，请重新入座！");

// Colours of the countdown digits: red below 6 seconds, green otherwise.
inline constexpr unsigned kCountdownRed = 0xFF0000;
inline constexpr unsigned kCountdownGreen = 0x00FF00;

// One tick. A tick that fires inside another tick, or while a handler runs, only stops the
// timer: the outer one starts it again (or sleeps) at its end.
void TimerBong_Timer();

// Queues the keep-alive (instruction 24 with the local seat); the server does not answer it.
void TimerKeepAlive_Timer();

// Connects the table window's TimerBong and TimerKeepAlive to the two handlers above, and the
// sleeping tick's wake to the event loop.
void WireProtocolTimers();
