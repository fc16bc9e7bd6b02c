/*
 * Polls a condition, or just lets time pass, on the calling thread. Each pass processes events for
 * up to 10 ms, destroys objects given to deleteLater, then sleeps 0.5 ms.
 */
#include "wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

namespace peers {

bool WaitUntil(const std::function<bool()> &cond, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (cond())
            return true;
        // The condition is tested once more at expiry, so a change made during the last pass still
        // counts.
        if (deadline.hasExpired())
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(500);
    }
}

void RunEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (deadline.hasExpired())
            return;
        QThread::usleep(500);
    }
}

} // namespace peers
