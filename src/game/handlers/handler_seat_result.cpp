// The seat result (instruction 9): every block ends what of the hand is still open (a play or
// claim turn would otherwise act for the player after the hand; the trick stays on show beside
// the hands the result reveals), stops the turn's clock and clears the score board; the fourth
// of a hand shows the result (game_result.h).
#include "game/hand_end.h"
#include "game/instruction_handlers.h"
#include "game/score/game_result.h"
#include "protocol/instruction_block.h"
#include "protocol/receive.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "table/main_form.h"
#include "table/score/score_form.h"

#include <QListWidget>

void HandleSeatResult(InstructionBlock &msg)
{
    // Departures wait until the result has been shown.
    g_bHoldLeave = true;
    // A last-trick view ends before the hands are shown; its tick would hide them.
    EndOpenHand(HandEnd::HandOnly);
    if (MainForm *form = g_MainForm) {
        form->ucTimeFrame->hide();
        form->Number->hide();
        form->ucAlarm->hide();
        ScoreForm *score = form->Score.Load();
        for (QListWidget *list : score->State)
            list->clear();
    }
    g_TimerOn[kSlotPlayCountdown] = false;
    g_TimerTicks[kSlotPlayCountdown] = 0;
    g_bAlarmGif = false;
    ShowGameResult(msg);
    g_nPlayerCount = 0;
}
