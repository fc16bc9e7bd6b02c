#pragma once
// Leaving the table waits with the message loop running; a click or key that arrives meanwhile
// (the exit dialog's leave again, a start press that ends the table) must not start a second
// way out. Each way out holds a TableLeaveScope while it runs; the lobby's requests that arrive
// meanwhile run when the outermost one ends (way_out_requests.h).
#include "game/connection/way_out_requests.h"

inline bool g_bLeaveRunning = false;

inline bool TableLeaveRunning()
{
    return g_bLeaveRunning;
}

class TableLeaveScope
{
public:
    TableLeaveScope() : outer_(g_bLeaveRunning) { g_bLeaveRunning = true; }
    ~TableLeaveScope()
    {
        g_bLeaveRunning = outer_;
        if (!outer_)
            RunRequestsAfterWayOut();
    }
    TableLeaveScope(const TableLeaveScope &) = delete;
    TableLeaveScope &operator=(const TableLeaveScope &) = delete;

private:
    bool outer_;
};
