/*
 * Traces, only while tracing is enabled, when a way out begins and what still runs or shows once
 * it is over. TraceWayOutBegins records the start and calls LookWhenSettled. LookWhenSettled
 * re-posts itself until no handler and no way out runs, then traces the "cleared" list.
 * TraceWhatOutlivesTheTable builds that list from the armed timer slots and the form's active
 * timers. It adds the loaded dialogs and the controls visible within the form.
 */
#include "game/connection/way_out_trace.h"

#include "game/connection/handler_guard.h"
#include "game/connection/leave_guard.h"
#include "platform/trace.h"
#include "platform/trace_events.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "table/dialogs/reconnect_form.h"
#include "table/main_form.h"

#include <QCoreApplication>
#include <QLatin1String>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstddef>

namespace {

// A way out waits with the message loop running; the look is taken after the outermost one.
constexpr int kMaxLookPosts = 1000;

// Each zero-delay single shot runs on a later event-loop pass, so the check comes after the
// running handler or way out has had a chance to return.
void LookWhenSettled(int posts)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [posts] {
        // The count caps the retries: a call with posts at 999 posts once more, and that one
        // traces at 1000 even if a handler or way out still runs.
        if ((HandlerRunning() || TableLeaveRunning()) && posts < kMaxLookPosts) {
            LookWhenSettled(posts + 1);
            return;
        }
        TraceWhatOutlivesTheTable(QStringLiteral("cleared"));
    });
}

void AddTimer(QStringList &items, const QTimer *timer, const char *name)
{
    if (timer && timer->isActive())
        items << QLatin1String(name);
}

void AddShown(QStringList &items, const QWidget *w, const QWidget *window, const QString &name)
{
    // isVisibleTo is relative to the form, so a control counts while the minimised or hidden form
    // would show it.
    if (w && w->isVisibleTo(window))
        items << name;
}

template<typename Array>
void AddAnyShown(QStringList &items, const Array &controls, const QWidget *window, const char *name)
{
    // The array is named once, at its first visible control, however many of its cards show.
    for (const QWidget *w : controls)
        if (w && w->isVisibleTo(window)) {
            items << QLatin1String(name);
            return;
        }
}

} // namespace

void TraceWayOutBegins()
{
    if (!platform::TraceEnabled())
        return;
    platform::TraceWayOut();
    LookWhenSettled(0);
}

void TraceWhatOutlivesTheTable(const QString &moment)
{
    if (!platform::TraceEnabled())
        return;
    QStringList items;
    // Slots are named by index: an armed slot 3 adds "slot3".
    for (std::size_t k = 0; k < g_TimerOn.size(); ++k)
        if (g_TimerOn[k])
            items << QStringLiteral("slot%1").arg(k);
    // Without a form, only the slots are traced.
    if (const MainForm *form = g_MainForm) {
        AddTimer(items, form->TimerBong, "TimerBong");
        AddTimer(items, form->TimerKeepAlive, "TimerKeepAlive");
        AddTimer(items, form->TimerShuffle, "TimerShuffle");
        AddTimer(items, form->trmMovePai, "trmMovePai");
        AddTimer(items, form->Timerformer, "Timerformer");
        AddTimer(items, form->TimerChat, "TimerChat");
        // The reconnect dialog's timers are checked only while the dialog is loaded.
        if (const ReconnectForm *worker = form->frmReconnect.IfLoaded()) {
            items << QStringLiteral("frmReconnect");
            AddTimer(items, worker->TimerReconnect, "TimerReconnect");
            AddTimer(items, worker->TimerCount, "TimerCount");
        }
        if (form->frmSelect.IsLoaded())
            items << QStringLiteral("frmSelect");
        if (form->ChuPai.IsLoaded())
            items << QStringLiteral("ChuPai");
        AddShown(items, form->ucAlarm, form, QStringLiteral("ucAlarm"));
        AddShown(items, form->ucTimeFrame, form, QStringLiteral("ucTimeFrame"));
        AddShown(items, form->Number, form, QStringLiteral("Number"));
        // Each visible button is listed with its index, such as "btnJiaofen(1)".
        for (std::size_t i = 0; i < form->btnJiaofen.size(); ++i)
            AddShown(items, form->btnJiaofen[i], form, QStringLiteral("btnJiaofen(%1)").arg(i));
        for (std::size_t i = 0; i < form->Operation.size(); ++i)
            AddShown(items, form->Operation[i], form, QStringLiteral("Operation(%1)").arg(i));
        AddAnyShown(items, form->cardImage0, form, "cardImage0");
        AddAnyShown(items, form->cardImage1, form, "cardImage1");
        AddAnyShown(items, form->cardImage2, form, "cardImage2");
        AddAnyShown(items, form->cardImage3, form, "cardImage3");
        AddShown(items, form->imgFaPai, form, QStringLiteral("imgFaPai"));
        AddShown(items, form->imgMyPaiBei, form, QStringLiteral("imgMyPaiBei"));
        AddShown(items, form->ImgShuffle, form, QStringLiteral("ImgShuffle"));
        AddShown(items, form->bombPlayer, form, QStringLiteral("bombPlayer"));
    }
    platform::TraceOnShow(moment, items);
}
