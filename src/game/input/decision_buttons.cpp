// The play buttons' and the claim buttons' procedures, reached through the window's
// OperationClicked and ClaimClicked signals.
#include "game/input/window_signal_connections.h"
#include "game/play/claim_answer.h"
#include "game/play/play_operations.h"

#include "game/game_operations.h"
#include "protocol/instruction_block.h"
#include "protocol/send.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/display/last_trick_view.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"

#include <QString>

namespace {

// Index 3 has no case here, so it reaches the default and does nothing, as any other index does.
enum OperationIndex { kPlay = 0, kHint = 1, kPass = 2, kLastTrick = 4 };

void ShowLastTrick(MainForm &form)
{
    // The view opens only during a game and only while g_bLastTrickOK is set; clearing the flag
    // first means a second click does nothing until the flag is set again.
    if (!g_bInGame || !g_bLastTrickOK)
        return;
    g_bLastTrickOK = false;
    ShowLastTrickView(form);
}

} // namespace

void Operation_Click(int index)
{
    MainForm *form = g_MainForm;
    if (!form || !g_bLoggedIn)
        return;
    // With the socket already gone the pass is not made, and its countdown runs on.
    if (index == kPass && PlayLinkUp()) {
        // The pass stops its countdown here, before the turn check below, so the countdown stops
        // even when the pass comes off the local turn.
        g_TimerOn[kSlotPlayCountdown] = false;
        form->Number->hide();
        form->ucTimeFrame->hide();
    }
    form->HideIllegalPlayNotice();
    if (index == kPlay || index == kHint || index == kPass) {
        // Play, hint and pass need the local turn; a real action on the turn starts g_nTimeouts
        // afresh.
        if (!g_bMyTurn)
            return;
        g_nTimeouts = 0;
    }
    switch (index) {
    case kPlay:
        // Source 2 marks a button play, so an empty selection does nothing; PlaySelectedCards
        // passes on an empty selection only when the source is 1.
        g_nPlaySource = 2;
        PlaySelectedCards(PlayAskedByPlayer);
        break;
    case kHint:
        if (g_bSystemSound) {
            PlayWave(g_sKestDir + QStringLiteral("sys110.wav"), false);
            SetWaveVolume(3000);
        }
        LowerRaisedHandCards();
        ShowHint();
        break;
    case kPass:
        PassTurn();
        break;
    case kLastTrick:
        ShowLastTrick(*form);
        break;
    default:
        break;
    }
}

void btnJiaofen_Click(int index)
{
    MainForm *form = g_MainForm;
    if (!form || (index != 0 && index != 1))
        return;
    // When the claim turn is not open, no answer is queued and the countdown and its clock stay as
    // they are.
    if (!AnswerClaim(index == 0 ? ClaimTake : ClaimDecline))
        return;
    g_bBidding = false;
    g_nBidTick = 0;
    form->Number->hide();
    form->ucTimeFrame->hide();
}
