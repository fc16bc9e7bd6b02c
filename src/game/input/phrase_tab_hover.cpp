// The hover state of the two stock-phrase tabs, cleared when the player leaves the table.
#include "game/game_operations.h"

#include "table/table_state.h"

void ClearPhraseTabHoverOnLeave()
{
    g_bWord1Hover = false;
    g_bWord2Hover = false;
}
