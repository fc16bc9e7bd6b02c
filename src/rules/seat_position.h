#pragma once
// Screen positions of the seats: 0 bottom (the local player), 1 left, 2 top, 3 right. The server
// names a seat by its bit (1, 2, 4, 8); the position counts seats on from the local one.
#include "rules/bit_index.h"

// The position of seatBit seen from the seat localSeatBit. Always 0..3, also for bytes that are
// no seat bit, so the result can index the per-seat tables.
constexpr int ScreenPosition(int seatBit, int localSeatBit)
{
    const int p = (BitToIndex(seatBit) - BitToIndex(localSeatBit) + 4) % 4;
    return p < 0 ? p + 4 : p;
}

// One seat bit: 1, 2, 4 or 8.
constexpr bool IsSeatBit(int seatBit)
{
    return seatBit == 1 || seatBit == 2 || seatBit == 4 || seatBit == 8;
}
