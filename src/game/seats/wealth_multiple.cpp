/*
 * Scans g_WealthMultiple for the smallest positive entry, skipping zero and negative seats.
 */
#include "game/seats/wealth_multiple.h"

#include "state/data.h"

std::int32_t GetMinWealthMultiple()
{
    std::int32_t smallest = 0;
    for (const std::int32_t m : g_WealthMultiple) {
        if (m > 0 && (smallest == 0 || m < smallest))
            smallest = m;
    }
    return smallest;
}
