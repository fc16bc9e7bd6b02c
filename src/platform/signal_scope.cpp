#include "platform/signal_scope.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

std::vector<QPointer<QObject>> &Pending()
{
    static std::vector<QPointer<QObject>> pending;
    return pending;
}

// Runs as the application object goes: nothing of these objects is on the stack any more,
// and deferred deletions would never be carried out.
void DeletePending()
{
    std::vector<QPointer<QObject>> pending = std::move(Pending());
    Pending().clear();
    for (const QPointer<QObject> &p : pending) {
        if (!p)
            continue;
        p->disconnect(); // its destructor must reach no handler of ours
        delete p.data();
    }
}

} // namespace

void DeleteAtExitIfStillThere(QObject *object)
{
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(DeletePending);
        registered = true;
    }
    auto &pending = Pending();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [](const QPointer<QObject> &p) { return p.isNull(); }),
                  pending.end());
    pending.emplace_back(object);
}

void DeleteWhenIdle(const GuardedPtr &g)
{
    if (g->retired && !g->lingering && g->depth == 0 && g->object) {
        DeleteAtExitIfStillThere(g->object);
        g->object->deleteLater();
        g->object = nullptr;
    }
}

void RetireGuarded(const GuardedPtr &g)
{
    g->retired = true;
    if (g->object && g->lingering)
        DeleteAtExitIfStillThere(g->object);
    if (g->depth == 0 && !g->lingering && g->object) {
        delete g->object;
        g->object = nullptr;
    }
}

} // namespace platform
