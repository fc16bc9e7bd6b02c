#pragma once
// The trace of a way off the table, for black-box runs: the moment it begins, and what is still
// running or on show once it is over, when the lobby asks for the next table and whenever the
// lobby queries the table. Nothing of it runs without the trace.
#include <QString>

// The way out begins; what outlives it is traced once no handler and no way out runs.
void TraceWayOutBegins();

// Traces ("onshow", moment, ...) the timers that run and the markers of a hand on show now.
void TraceWhatOutlivesTheTable(const QString &moment);
