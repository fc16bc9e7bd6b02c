#pragma once
// The seat records: the hand and table place of each screen position, with the local seat bit in
// g_Seats[0].SeatBit. Module-level state that lives for the whole run.
#include "rules/cards.h"
#include "rules/seat_position.h"

#include <QString>

#include <array>
#include <cstdint>

// The hand and table place of one screen position (0 bottom/local, 1 left, 2 top, 3 right).
struct SeatRecord
{
    QString Name;
    std::uint8_t SeatBit = 0;
    int OriginX = 0;
    int OriginY = 0;
    std::array<CardSlot, 33> Cards{};
    int CardCount = 0;
};

inline std::array<SeatRecord, 4> g_Seats{};

// The resting Top of the local hand's pictures: a card whose Top is above it is raised.
inline int g_nHandTop = 0;

// Seen from the local seat (g_Seats[0].SeatBit, 0 until the first player information).
inline int ScreenPosition(int seatBit)
{
    return ScreenPosition(seatBit, g_Seats[0].SeatBit);
}
