#include "game/hand_end.h"

#include "game/game_operations.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/display/hand_leftovers.h"
#include "table/display/last_trick_view.h"
#include "table/main_form.h"

#include <QTimer>

#include <cstddef>

namespace {

void EndPlayTurn(MainForm &form)
{
    for (int k = 0; k < 3; ++k) {
        form.Operation[std::size_t(k)]->hide();
        form.Operation[std::size_t(k)]->setEnabled(false);
    }
    LowerRaisedHandCards();
    form.UnloadTurnDialogs();
}

void EndAlarm(MainForm &form)
{
    form.ucAlarm->hide();
    // An alarm still to be loaded is the form timer's next load: it does not come either.
    if (g_bAlarmGif)
        form.trmForUc->stop();
}

} // namespace

void EndOpenHand(HandEnd how)
{
    MainForm *form = g_MainForm;
    // The clock and its seconds belong to the play or the claim countdown only while one runs:
    // a ready countdown keeps them.
    const bool turnClock = g_TimerOn[kSlotPlayCountdown] || g_bBidding;

    g_TimerOn[kSlotPlayCountdown] = false;
    g_TimerTicks[kSlotPlayCountdown] = 0;
    g_bCanPlay = false;
    g_bMyTurn = false;
    g_bMustAct = false;
    g_bBidding = false;
    g_nBidTick = 0;
    if (form) {
        if (turnClock) {
            form->Number->hide();
            form->ucTimeFrame->hide();
        }
        EndPlayTurn(*form);
        PutClaimButtonsAway(*form);
        EndAlarm(*form);
        EndLastTrickView(*form);
    }
    g_bAlarmGif = false;

    if (how != HandEnd::WithTable || !form)
        return;
    form->imgFaPai->hide();
    form->imgMyPaiBei->hide();
    EndWhisper(*form);
}
