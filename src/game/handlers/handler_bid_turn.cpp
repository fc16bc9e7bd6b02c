// The claim turn (instruction 2): the named seat's 15-second claim countdown starts, with the
// turn clock at that seat; the seat whose turn has just ended shows its pass bubble. On the
// local turn the claim buttons are offered; on another seat's they are put away, so nothing
// is answered out of turn.
#include "game/handlers/seat_panels.h"
#include "game/instruction_handlers.h"
#include "game/play/claim_answer.h"
#include "protocol/instruction_block.h"
#include "protocol/timer_slots.h"
#include "rules/seat_position.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_loader.h"
#include "table/display/hand_leftovers.h"
#include "table/display/label_updates.h"
#include "table/layout/layout_units.h"
#include "table/main_form.h"

#include <QColor>
#include <QString>

#include <cstddef>

namespace claim_turn {
namespace {

using layout::Px;
using layout::X;
using layout::Y;

constexpr int kClaimSeconds = 15;
constexpr int kBidTurnsMax = 255; // a byte's count
constexpr int kPassBubbleBase = 229;
constexpr unsigned kDigitsGreen = 0x00FF00;

// The turn clock of screen position p, and the seconds on it.
void PlaceClaimClock(MainForm &form, int p)
{
    ucAniGIF &clock = *form.ucTimeFrame;
    const float width = float(clock.width());
    switch (p) {
    case 0:
        clock.move(Px(X(825)), Px(Y(525)));
        break;
    case 1:
        clock.move(Px(0.2f * width), Px(Y(210)));
        break;
    case 2:
        clock.move(600, 100); // the same place at every scale
        break;
    default:
        clock.move(Px(X(1024) - 1.2f * width), Px(Y(210)));
        break;
    }
    form.Number->move(Px(float(clock.x()) + X(26)), Px(float(clock.y()) + Y(26)));
}

} // namespace
} // namespace claim_turn

void HandleBidTurn(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    const int seatBit = msg[kSeatByte] & 0x0F;
    if (!IsSeatBit(seatBit)) {
        TraceIgnoredBlock(msg, QStringLiteral("claim turn without a seat bit"));
        return;
    }

    g_TimerOn[kSlotReadyCountdown] = false;
    g_TimerTicks[kSlotReadyCountdown] = 0;
    // The play countdown shares the turn flag and the seconds: left armed from a play report
    // that came too early, it would pass for the player in the claiming.
    g_TimerOn[kSlotPlayCountdown] = false;
    g_bBidding = false;
    g_nBidTick = 0;
    g_nCountdown = g_bHiddenAuto ? 1 : claim_turn::kClaimSeconds;
    for (int q = 1; q <= 3; ++q)
        form->Speak[std::size_t(q)]->hide();

    const int p = ScreenPosition(seatBit);
    if (g_nBidTurns < claim_turn::kBidTurnsMax)
        ++g_nBidTurns;
    // From the second turn on, the seat before this one has declined.
    if (g_nBidTurns >= 2) {
        const int q = (p + 1) % 4;
        if (q != 0) {
            ImageControl *bubble = form->Speak[std::size_t(q)];
            LoadGifResource(claim_turn::kPassBubbleBase + 3 * q, layout::kGifType, bubble);
            bubble->AdjustToPicture(); // a bubble takes its picture's size
            bubble->show();
            bubble->raise();
        }
    }

    claim_turn::PlaceClaimClock(*form, p);
    SetLabelText(form->Number, QString::number(g_nCountdown));
    if (p == 0) {
        form->ucTimeFrame->raise();
        form->Number->raise();
        SetLabelColour(form->Number, QColor::fromRgb(claim_turn::kDigitsGreen));
        form->Number->show();
        form->trmForUc->start();
        g_bMustAct = true;
        for (ImageControl *button : form->btnJiaofen) {
            button->setEnabled(true);
            button->show();
            button->raise();
        }
    } else {
        form->Number->show();
        g_bMustAct = false;
        PutClaimButtonsAway(*form);
        form->trmForUc->start();
    }
    g_nBidTick = 0;
    g_bBidding = true;
}
