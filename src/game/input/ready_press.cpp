/*
 * Handles a press of the start (ready) button. The press latches the button, stops the ready
 * countdown and sends the ready block. When g_bOtherLeft marks the table as ended, the press
 * instead clears the table and hands the player back to the lobby. ReadyCanReachServer refuses a
 * normal press without a connected socket and an accepted login. LeaveEndedTable does the leaving
 * inside a TableLeaveScope. The table and player state are reset only while g_bTableReset is
 * false.
 */
#include "game/input/ready_press.h"

#include "game/connection/leave_guard.h"
#include "game/connection/leave_table.h"
#include "game/connection/tick_sleep.h"
#include "game/lobby_link.h"
#include "game/seats/seat_change_display.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/trace.h"
#include "protocol/instruction_block.h"
#include "protocol/send.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/player_state_reset.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/dialogs/other_exit_form.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/table_input.h"
#include "table/table_state.h"

#include <QString>
#include <QWidget>

namespace {

bool ReadyCanReachServer(const MainForm &form)
{
    // A connected socket with a login still pending counts as unreachable.
    return form.Winsock1->State() == platform::sckConnected && g_bLoggedIn && !g_bLoginPending;
}

// The table has ended: it is cleared and the player goes back to the lobby, or the program ends
// when the lobby is gone.
void LeaveEndedTable(MainForm &form)
{
    g_bOtherLeft = false;
    StopSchedulerTick(form);
    if (OtherExitForm *notice = form.frmOtherExit.IfLoaded(); notice && notice->isVisible())
        form.frmOtherExit.Unload();
    ClearTableAndPlayers();
    // FindLobbyWindow also stores the result in g_hLobby; when the lobby is missing, the program
    // ends here, before the table window is minimised.
    if (!FindLobbyWindow())
        EndLobbyWindowNotFound();
    if (g_MainForm)
        g_MainForm->showMinimized();
    RestoreLobbyWindow();
}

} // namespace

void PressReadyButton()
{
    MainForm *form = g_MainForm;
    if (!form || TableLeaveRunning())
        return;
    // An ended table can be left without the server, so only a normal ready press is refused.
    if (!g_bOtherLeft && !ReadyCanReachServer(*form)) {
        platform::Trace("input", {QStringLiteral("ready"), QStringLiteral("refused")});
        return;
    }
    g_bFirstStart = false;
    // A press while the button is already down does nothing more, though g_bFirstStart has already
    // been cleared.
    if (g_ButtonDown[kButtonReady])
        return;

    LoadGifResource(PictureId(g_ButtonRes, 6), QStringLiteral("GIF"), form->AnNiu[kButtonReady]);
    form->OK[0]->show();
    form->OK[0]->raise();
    g_TimerOn[kSlotReadyCountdown] = false;
    form->ucTimeFrame->hide();
    form->Number->hide();
    g_ButtonDown[kButtonReady] = true;

    if (g_bOtherLeft) {
        TableLeaveScope leaving;
        LeaveEndedTable(*form);
    }
    // If leaving has left g_MainForm null, none of the steps after this one run.
    if (!g_MainForm)
        return;
    // The player state reset clears the game flag; a press during a game still sends nothing.
    const bool inGame = g_bInGame;
    // The reset runs only while g_bTableReset is false, so repeated presses do not reset twice.
    if (!g_bTableReset) {
        ResetTable();
        ResetPlayerState();
        g_bTableReset = true;
    }
    if (!inGame) {
        InstructionBlock ready = MakeReadyBlock();
        SendInstruction(ready);
    }
    if (g_bShuffleArmed && g_bSeatChange)
        StartSeatChangeDisplay();
    if (QWidget *score = form->Score.IfLoaded())
        score->hide();
    if (QWidget *hero = form->Hero.IfLoaded())
        hero->hide();
}
