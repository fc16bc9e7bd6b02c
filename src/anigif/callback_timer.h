#pragma once
// The control's one timer, routed to one of its tick methods at a time. It stands in for a
// system timer whose plain callback had to be bent onto one instance: here the timer is a
// member of that instance, so its tick can only ever reach the instance that armed it, and it
// dies with the instance, so no tick reaches a destroyed one. Ticks come through the event loop
// of the UI thread: inside waits that run the message loop, never during a sleep.
#include <QTimer>

#include <functional>

namespace anigif {

class CallbackTimer
{
public:
    CallbackTimer();
    CallbackTimer(const CallbackTimer &) = delete;
    CallbackTimer &operator=(const CallbackTimer &) = delete;

    // Arms one tick after `ms` milliseconds (0 when negative), replacing any armed one.
    void Arm(int ms, std::function<void()> tick);
    void Kill();

    bool IsArmed() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.isActive() ? m_timer.interval() : -1; }

    // Runs the armed tick now, as its expiry would (tests drive the animation with it).
    void FireNow();

private:
    void Fire();

    QTimer m_timer;
    std::function<void()> m_tick;
};

} // namespace anigif
