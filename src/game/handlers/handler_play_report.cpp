// The play report (instruction 6): every seat's play or pass, the local seat's own included, and
// the seat that acts next. The server rules the turn; the client shows the action, keeps the
// play to beat, hands the turn clock on and restarts the play countdown.
#include "game/connection/handler_guard.h"
#include "game/game_operations.h"
#include "game/handlers/other_play.h"
#include "game/handlers/play_report.h"
#include "game/handlers/seat_panels.h"
#include "game/handlers/trick_pictures.h"
#include "game/instruction_handlers.h"
#include "platform/waits.h"
#include "platform/windows_path.h"
#include "protocol/instruction_block.h"
#include "protocol/timer_slots.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/turn_plays.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/display/label_updates.h"
#include "table/main_form.h"
#include "table/sound/sound.h"

#include <QColor>
#include <QString>

#include <cmath>
#include <cstddef>

using namespace play_report;

namespace {

constexpr int kTrickOverPauseMs = 1000;
constexpr int kPassBubbleLeftOrTop = 235;
constexpr int kPassBubbleRight = 238;
constexpr int kPlaySeconds = 10;
constexpr unsigned kCountdownGreen = 0x00FF00;

// The play buttons leave the player, and the reading chooser closes: nothing can be played or
// passed until a report hands the turn back.
void CloseLocalTurn(MainForm &form)
{
    for (int k = 0; k < 3; ++k) {
        form.Operation[std::size_t(k)]->hide();
        form.Operation[std::size_t(k)]->setEnabled(false);
    }
    UnloadSelectDialog();
}

void ShowPass(MainForm &form, int actor)
{
    const TrickRow &row = g_TrickNow[std::size_t(actor)];
    if (row[17] >= 1 && row[17] <= 16)
        HideTrickCards(form, actor, row);
    if (actor != 0) {
        ImageControl *bubble = form.Speak[std::size_t(actor)];
        LoadGifResource(actor == 3 ? kPassBubbleRight : kPassBubbleLeftOrTop, QStringLiteral("GIF"),
                        bubble);
        bubble->AdjustToPicture();
        bubble->show();
        bubble->raise();
    }
    if (g_bSystemSound) {
        PlayWave(platform::ProgramFolder() + QStringLiteral("\\..\\common\\dravik\\sys080.wav"),
                 false);
        SetWaveVolume(3000);
    }
}

void OpenLocalTurn(MainForm &form, int trick)
{
    KeepAsPreviousPlay(form, 0);
    if (trick == kTrickOver || trick == kTrickLead)
        g_vLastType = PlayNone;
    if (trick >= kTrickOver)
        return;
    for (int k = 0; k < 3; ++k) {
        ImageControl *button = form.Operation[std::size_t(k)];
        button->setEnabled(true);
        button->raise();
        button->show();
    }
    g_bMustLead = trick == kTrickLead;
    if (g_bMustLead) {
        form.Operation[2]->setEnabled(false);
        form.Operation[2]->hide();
    }
    g_nHintCount = 0;
    g_nHintNext = 0;
    g_bHintDone = false;
}

void MoveTurnClock(MainForm &form, int next)
{
    const float sx = g_sngScaleX;
    const float sy = g_sngScaleY;
    ucAniGIF *clock = form.ucTimeFrame;
    const float width = float(clock->width());
    switch (next) {
    case 0:
        clock->move(Scaled(875, sx), Scaled(550, sy));
        break;
    case 1:
        clock->move(int(std::lround(0.2f * width)), Scaled(210, sy));
        break;
    case 2:
        clock->move(sx != 1.0f ? 450 : 600, sx != 1.0f ? 75 : 100);
        break;
    default:
        clock->move(int(std::lround(1024 * sx - 1.2f * width)), Scaled(210, sy));
        break;
    }
    form.Number->move(clock->x() + Scaled(26, sx), clock->y() + Scaled(26, sy));
}

void RestartPlayCountdown(MainForm &form)
{
    // The claim countdown shares the turn flag and the seconds: still running after a claim
    // turn that came too late, it would decline for the player once play has begun.
    g_bBidding = false;
    g_TimerOn[kSlotPlayCountdown] = true;
    g_TimerTicks[kSlotPlayCountdown] = 0;
    g_nCountdown = g_bHideMode ? 1 : kPlaySeconds;
    SetLabelText(form.Number, QString::number(g_nCountdown));
    SetLabelColour(form.Number, QColor::fromRgb(kCountdownGreen));
    form.Number->show();
    form.trmForUc->start();
}

// Waits with the message loop running; false when the table was left meanwhile.
bool PauseOnTable(int ms)
{
    const TableWatch watch;
    WaitMsWithMessages(ms);
    return !watch.Left();
}

} // namespace

void HandlePlayReport(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    if (const QString misfit = Misfit(msg); !misfit.isEmpty()) {
        TraceIgnoredBlock(msg, misfit);
        return;
    }
    const int actor = ScreenPosition(msg[kActorByte] & 15);
    const int next = ScreenPosition(msg[kNextSeatByte] & 15);
    const int trick = msg[kTrickByte];
    const bool newTrick = trick == kTrickOver || trick == kTrickLead;
    const bool localNext = msg[kNextSeatByte] == g_Seats[0].SeatBit;
    const bool localTurn = localNext && trick != kTrickOver;

    for (ImageControl *bubble : form->Speak)
        bubble->hide();
    g_bCanPlay = false;
    if (!localTurn)
        CloseLocalTurn(*form);

    if (newTrick) {
        if (trick == kTrickOver && !PauseOnTable(kTrickOverPauseMs))
            return;
        form = g_MainForm;
        for (int p = 0; p < 4; ++p)
            HideTrickCards(*form, p, g_TrickNow[std::size_t(p)]);
    }
    if (msg[kActionByte] == kActionPass)
        ShowPass(*form, actor);
    if (localNext)
        OpenLocalTurn(*form, trick);
    g_bMustAct = false;

    MoveTurnClock(*form, next);
    if (next == 0) {
        form->ucTimeFrame->raise();
        form->Number->raise();
        if (localTurn) {
            g_bMustAct = true;
            g_bCanPlay = true;
            g_bMyTurn = true;
        }
    }

    if (CarriesPlay(msg)) {
        if (!ShowOtherPlay(msg))
            return;
        if (trick == kTrickOver && !PauseOnTable(kTrickOverPauseMs))
            return;
        form = g_MainForm;
    }

    // A turn the player has already taken during the waits above (a play or pass clears
    // g_bCanPlay) is not counted down again: its timeout would act a second time.
    if (localTurn && !g_bCanPlay) {
        g_bMustAct = false;
    } else {
        RestartPlayCountdown(*form);
    }
    if (newTrick)
        g_vLastType = PlayNone;
}
