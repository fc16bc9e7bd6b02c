#pragma once
// Safe ending of a socket that may be ended from inside one of its own signals.
//
// A handler of a socket's signal may close the connection and then wait with the message loop
// running. Deleting the socket, even with deleteLater(), could then run while the socket's own
// signal is still on the stack. So each socket travels in a GuardedObject that counts the
// signals being handled (SignalScope) and is deleted only once the last one has returned.
// Whatever is still waiting for its deletion when the application object goes is deleted then.
#include <QObject>

#include <memory>
#include <utility>

namespace platform {

struct GuardedObject
{
    QObject *object = nullptr;
    int depth = 0;          // signals of the object being handled right now
    bool retired = false;   // the owner is done with it
    bool lingering = false; // still finishing on its own (flushing); deleted when done
};

using GuardedPtr = std::shared_ptr<GuardedObject>;

// Deletes a retired object once nothing of it runs. Inside its own signal, hence deleteLater.
void DeleteWhenIdle(const GuardedPtr &g);

// Marks the object as no longer needed; when none of its signals runs it is deleted at once.
void RetireGuarded(const GuardedPtr &g);

// Makes sure the object is gone by the time the application object is destroyed.
void DeleteAtExitIfStillThere(QObject *object);

class SignalScope
{
public:
    explicit SignalScope(GuardedPtr g) : g_(std::move(g)) { ++g_->depth; }
    ~SignalScope()
    {
        --g_->depth;
        DeleteWhenIdle(g_);
    }
    SignalScope(const SignalScope &) = delete;
    SignalScope &operator=(const SignalScope &) = delete;

private:
    GuardedPtr g_;
};

} // namespace platform
