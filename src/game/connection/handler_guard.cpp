/*
 * Keeps a depth count of running handlers and a first-in, first-out queue of requests deferred
 * while any handler runs. The destruction of the outermost HandlerScope drains the queue.
 * TableWatch snapshots the clear count, the local seat bit and the in-game flag, so a waiting
 * handler can compare them after each wait.
 */
#include "game/connection/handler_guard.h"

#include "game/connection/way_out_trace.h"
#include "platform/trace.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/main_form.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace {

struct DeferredRequest
{
    QString name;
    std::function<void()> run;
};

int g_nHandlerDepth = 0;
// The deferred requests are being run; what arrives meanwhile queues behind them, so they all
// run in the order they came.
bool g_bRunningDeferred = false;
std::deque<DeferredRequest> g_Deferred;
std::uint32_t g_nTableClears = 0;

void RunDeferred()
{
    // A deferred request that dispatches a block opens and closes its own HandlerScope, which
    // brings the depth back to zero and calls here again; this return lets the outer loop keep
    // draining in order instead.
    if (g_bRunningDeferred)
        return;
    g_bRunningDeferred = true;
    while (!g_Deferred.empty()) {
        // The request is taken out and popped before it runs, so anything it queues lands behind
        // what is left.
        DeferredRequest request = std::move(g_Deferred.front());
        g_Deferred.pop_front();
        if (request.run)
            request.run();
    }
    g_bRunningDeferred = false;
}

} // namespace

HandlerScope::HandlerScope()
{
    ++g_nHandlerDepth;
}

HandlerScope::~HandlerScope()
{
    if (--g_nHandlerDepth == 0)
        RunDeferred();
}

bool HandlerRunning()
{
    // Draining counts as running, so requests arriving meanwhile queue behind the drained ones
    // rather than jumping ahead.
    return g_nHandlerDepth > 0 || g_bRunningDeferred;
}

void RunOutsideHandlers(const QString &name, std::function<void()> request, bool once)
{
    if (!HandlerRunning()) {
        request();
        return;
    }
    // The name check covers queued requests only; a request whose run has already begun is no
    // longer in the queue, so the same name can queue again.
    if (once && std::any_of(g_Deferred.begin(), g_Deferred.end(),
                            [&](const DeferredRequest &r) { return r.name == name; }))
        return;
    platform::Trace("deferred", {name});
    g_Deferred.push_back({name, std::move(request)});
}

void NoteTableCleared()
{
    ++g_nTableClears;
    TraceWayOutBegins();
    if (g_OnTableCleared)
        g_OnTableCleared();
}

TableWatch::TableWatch() : clears_(g_nTableClears), seatBit_(g_Seats[0].SeatBit), inGame_(g_bInGame)
{}

bool TableWatch::Left() const
{
    return !g_MainForm || g_nTableClears != clears_ || g_Seats[0].SeatBit != seatBit_ ||
           (inGame_ && !g_bInGame);
}
