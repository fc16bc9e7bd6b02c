#pragma once
// Away mode: the away key (F1) and the scheduler's automatic switch after too many play
// timeouts. PressAwayKeyOnTable (game_operations.h) is the table surface's key.
#include "table/table_input.h"

// Away mode starts: the dialogs close as source says, the countdowns run at one second for the
// player, and the table window and the lobby's window are minimised.
void PressAwayKey(AwayKeySource source);
