#include "game/connection/way_out_requests.h"

#include "game/connection/handler_guard.h"
#include "game/connection/leave_guard.h"
#include "platform/trace.h"

#include <deque>
#include <utility>

namespace {

struct QueuedRequest
{
    QString name;
    std::function<void()> run;
};

std::deque<QueuedRequest> g_AfterWayOut;

} // namespace

void RunLobbyRequest(const QString &name, std::function<void()> request)
{
    if (TableLeaveRunning()) {
        platform::Trace("deferred", {name});
        g_AfterWayOut.push_back({name, std::move(request)});
        return;
    }
    RunOutsideHandlers(name, std::move(request));
}

void RunRequestsAfterWayOut()
{
    // A request that leaves holds a way out of its own: what arrives during it queues behind.
    while (!g_AfterWayOut.empty() && !TableLeaveRunning()) {
        QueuedRequest request = std::move(g_AfterWayOut.front());
        g_AfterWayOut.pop_front();
        RunOutsideHandlers(request.name, std::move(request.run));
    }
}
