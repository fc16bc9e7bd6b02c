/*
 * Puts the table into away mode: open dialogs close, the turn seconds go to zero, and both the
 * table and lobby windows are minimized.
 */
#include "game/input/away_mode.h"

#include "game/game_operations.h"
#include "game/lobby_link.h"
#include "state/data.h"
#include "table/main_form.h"
#include "table/table_state.h"

void PressAwayKey(AwayKeySource source)
{
    g_bHideMode = true;
    MainForm *form = g_MainForm;
    if (form)
        form->CloseDialogsForAway(source);
    g_bHidden = true;
    g_nTurnSeconds = 0;
    g_bHiddenAuto = true;
    if (form)
        form->showMinimized();
    MinimizeLobbyWindow();
}

void PressAwayKeyOnTable()
{
    PressAwayKey(AwayKeySource::Table);
    // F1 is a key between Alt and C like any other.
    g_KeyCombo = {0, 0};
}
