#pragma once
// Seats and suits travel as one bit each (1, 2, 4, 8); per-seat and per-suit tables are indexed
// by the bit's index.

// The number of times v can be halved while it is above 1: 0 and 1 give 0, 2 gives 1, 8 gives 3;
// a mask of several bits gives the index of its highest bit (3 gives 1, 15 gives 3).
constexpr int BitToIndex(int v)
{
    int n = 0;
    while (v > 1) {
        v /= 2;
        ++n;
    }
    return n;
}

// 1 doubled n times: 0 gives 1, 3 gives 8; n <= 0 gives 1. Only 0..3 occur; n above 30 gives
// 2^30 rather than overflowing.
constexpr int IndexToBit(int n)
{
    if (n <= 0)
        return 1;
    return 1 << (n > 30 ? 30 : n);
}
