/*
 * Keeps the scheduler timer TimerBong running only while a tick has something to do. EndTick makes
 * that choice as each tick ends, and WakeIfWork restarts the timer when work appears.
 * WakeTickOnWork hooks WakeIfWork to the event dispatcher. g_bTickAsleep is the flag all of them
 * share; StopSchedulerTick clears it, so the wake leaves the timer stopped.
 */
#include "game/connection/tick_sleep.h"

#include "game/connection/handler_guard.h"
#include "game/score/game_result.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "protocol/receive.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "table/main_form.h"

#include <QAbstractEventDispatcher>

#include <cstddef>

namespace {

bool g_bTickAsleep = false;

void WakeIfWork()
{
    MainForm *form = g_MainForm;
    // This runs at every dispatcher signal, so the flag is tested first: an awake tick, or one
    // stopped for good, returns before TickHasWork is asked.
    if (!g_bTickAsleep || !form || !TickHasWork(*form))
        return;
    g_bTickAsleep = false;
    // Starting an active QTimer restarts it, which would push the next tick a full period away.
    if (!form->TimerBong->isActive())
        form->TimerBong->start();
}

} // namespace

bool TickHasWork(const MainForm &form)
{
    // Every other slot, the never-armed ones too, keeps the tick going while armed.
    for (int k = 0; k < kTimerSlotCount; ++k) {
        if (!g_TimerOn[std::size_t(k)])
            continue;
        // The receive slot counts only with a block waiting, and the link watch only while the
        // socket is not connected.
        if (k == kSlotReceive) {
            if (ReceivedBlockWaiting())
                return true;
        } else if (k == kSlotLinkWatch) {
            if (form.Winsock1->State() != platform::sckConnected)
                return true;
        } else {
            return true;
        }
    }
    return g_bBidding || g_bInGame || ResultCollectionPending() || HandlerRunning();
}

void EndTick(MainForm &form)
{
    g_bTickAsleep = !TickHasWork(form);
    if (g_bTickAsleep)
        form.TimerBong->stop();
    else
        form.TimerBong->start();
}

bool TickAsleep()
{
    return g_bTickAsleep;
}

void StopSchedulerTick(MainForm &form)
{
    // Cleared so that WakeIfWork never starts the timer again.
    g_bTickAsleep = false;
    form.TimerBong->stop();
}

void WakeTickOnWork(MainForm &form)
{
    g_bTickAsleep = false;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(form.thread());
    if (!dispatcher)
        return;
    // The form is the context object, so both connections are dropped with it.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &form, &WakeIfWork);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &form, &WakeIfWork);
}
