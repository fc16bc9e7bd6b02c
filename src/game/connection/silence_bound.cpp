#include "game/connection/silence_bound.h"

#include "game/connection/scheduler.h"
#include "platform/trace.h"

#include <QByteArray>

#include <algorithm>

namespace {

int g_nSilencePassesMax = kSilencePassesMax;

// A whole number in range, or 0: signs, blanks and anything past five digits are refused.
int Passes(const QByteArray &value)
{
    if (value.isEmpty() || value.size() > 5 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int n = value.toInt();
    return n >= kSilencePassesLeast && n <= kSilencePassesMax + 1 ? n : 0;
}

} // namespace

void ReadSilenceBound()
{
    g_nSilencePassesMax = kSilencePassesMax;
    // A shorter bound is a test's, never a player's: without the trace nothing changes.
    if (!platform::TraceEnabled())
        return;
    if (const int n = Passes(qgetenv("MORVASK_SILENCE_PASSES")))
        g_nSilencePassesMax = n - 1;
}

int SilencePassesMax()
{
    return g_nSilencePassesMax;
}
