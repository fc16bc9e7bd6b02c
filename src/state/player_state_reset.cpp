/*
 * Both reset names run one routine that blanks the first six picture slots of every seat, zeroes
 * the card counts and the information count, and ends the game.
 */
#include "state/player_state_reset.h"

#include "state/data.h"
#include "state/seats.h"

#include <cstddef>

namespace {

constexpr int kResetSlots = 6;

void ResetPlayers()
{
    for (SeatRecord &seat : g_Seats) {
        for (int i = 0; i < kResetSlots; ++i)
            seat.Cards[static_cast<std::size_t>(i)].PicIndex = -1;
        seat.CardCount = 0;
    }
    g_nInfoCount = 0;
    g_bInGame = false;
}

} // namespace

void ResetPlayerState()
{
    ResetPlayers();
}

void ResetPlayerState2()
{
    ResetPlayers();
}
