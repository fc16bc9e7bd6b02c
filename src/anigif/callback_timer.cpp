#include "anigif/callback_timer.h"

#include <algorithm>
#include <utility>

namespace anigif {

CallbackTimer::CallbackTimer()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Fire(); });
}

void CallbackTimer::Arm(int ms, std::function<void()> tick)
{
    m_tick = std::move(tick);
    m_timer.start(std::max(ms, 0));
}

void CallbackTimer::Kill()
{
    m_timer.stop();
    m_tick = nullptr;
}

void CallbackTimer::FireNow()
{
    if (m_timer.isActive())
        Fire();
}

void CallbackTimer::Fire()
{
    m_timer.stop();
    // The tick may kill or arm the timer again, which replaces m_tick while it runs.
    const std::function<void()> tick = std::exchange(m_tick, nullptr);
    if (tick)
        tick();
}

} // namespace anigif
