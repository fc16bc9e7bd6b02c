// The game operations as far as the connection knows them. Each is replaced by the real one
// when the part of the client it belongs to is built; until then the calls are reported to
// g_OnPendingGameOperation.
#include "game/game_operations.h"

#include "game/lobby_link.h"
#include "state/data.h"
#include "table/main_form.h"
#include "table/table_state.h"

namespace {

void Report(std::string_view name)
{
    if (g_OnPendingGameOperation)
        g_OnPendingGameOperation(name);
}

} // namespace

void PressAwayKeyOnTable()
{
    Report("PressAwayKeyOnTable");
    g_bHideMode = true;
    if (MainForm *form = g_MainForm) {
        if (QWidget *talk = form->Talk.IfLoaded())
            talk->hide();
        form->frmExit.Unload();
        if (QWidget *hero = form->Hero.IfLoaded())
            hero->hide();
        if (QWidget *score = form->Score.IfLoaded())
            score->hide();
    }
    g_bHidden = true;
    g_nTurnSeconds = 0;
    g_bHiddenAuto = true;
    if (g_MainForm)
        g_MainForm->showMinimized();
    MinimizeLobbyWindow();
}

void ClearPhraseTabHoverOnLeave()
{
    Report("ClearPhraseTabHoverOnLeave");
    g_bWord1Hover = false;
    g_bWord2Hover = false;
}
