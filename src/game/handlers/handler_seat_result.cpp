// The seat result (instruction 9): every block stops the turn's clock and clears the score
// board; the fourth of a hand shows the result (game_result.h). A result also ends a claim
// turn still open: its countdown would otherwise answer for the player after the hand. The
// local play turn ends too, whatever the last report said: nothing is played after the hand.
#include "game/game_operations.h"
#include "game/instruction_handlers.h"
#include "game/score/game_result.h"
#include "protocol/instruction_block.h"
#include "protocol/receive.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/display/last_trick_view.h"
#include "table/main_form.h"
#include "table/score/score_form.h"

#include <QListWidget>

void HandleSeatResult(InstructionBlock &msg)
{
    // Departures wait until the result has been shown.
    g_bHoldLeave = true;
    if (MainForm *form = g_MainForm) {
        // A last-trick view ends before the hands are shown; its tick would hide them.
        EndLastTrickView(*form);
        EndLocalTurn(*form);
        form->ucTimeFrame->hide();
        form->Number->hide();
        form->ucAlarm->hide();
        ScoreForm *score = form->Score.Load();
        for (QListWidget *list : score->State)
            list->clear();
    }
    g_TimerOn[kSlotPlayCountdown] = false;
    g_TimerTicks[kSlotPlayCountdown] = 0;
    g_bBidding = false;
    g_nBidTick = 0;
    if (MainForm *form = g_MainForm) {
        for (ImageControl *button : form->btnJiaofen)
            button->hide();
    }
    g_bAlarmGif = false;
    ShowGameResult(msg);
    g_nPlayerCount = 0;
}
