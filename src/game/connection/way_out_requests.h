#pragma once
// The lobby's requests that change the table (close, leave, connect) wait for a way out that is
// under way: a way out waits with the message loop running (after the leave block, and while
// the socket closes), and a request run inside that wait would send a second leave block or
// connect a table the way out then tears down. They run, in arrival order, once the outermost
// way out has ended, and then as any such request runs (after a waiting handler).
#include <QString>

#include <functional>

// Runs request now (through RunOutsideHandlers), or queues it while a way out runs.
void RunLobbyRequest(const QString &name, std::function<void()> request);

// Runs the queued requests; the outermost way out calls it as it ends.
void RunRequestsAfterWayOut();
