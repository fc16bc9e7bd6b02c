// The deal (instruction 1): the table leaves the waiting state and enters the game, the lobby
// learns that a game runs, and a block of twelve cards for the local seat is dealt.
#include "game/connection/handler_guard.h"
#include "game/hand_end.h"
#include "game/handlers/deal_hand.h"
#include "game/handlers/seat_panels.h"
#include "game/instruction_handlers.h"
#include "game/lobby_link.h"
#include "game/score/game_result.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/controls/scale.h"
#include "table/layout/layout_units.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/score/hero_form.h"
#include "table/table_state.h"

#include <QLabel>
#include <QString>

#include <cstddef>

using namespace layout;

void HandleDeal(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    if (msg[kSeatByte] != g_Seats[0].SeatBit)
        return;
    // Until a player information block has named the local seat there is none to deal to.
    if (g_Seats[0].SeatBit == 0) {
        TraceIgnoredBlock(msg, QStringLiteral("deal before the local seat is known"));
        return;
    }
    const bool dealt = msg[kDealCountByte] == kDealtCards;
    // A card without a face would index past the picture tables: the whole block is refused
    // before it changes anything.
    if (dealt && !ReadDealtCards(msg)) {
        TraceIgnoredBlock(msg, QStringLiteral("deal with a card outside the format"));
        return;
    }

    for (QLabel *caption : form->lbfont)
        caption->hide();
    g_sWealthText = isWealthMutiple != 0 ? form->lbwealth->text() : QStringLiteral("1");
    if (g_juNum == 0) {
        HeroForm *hero = form->Hero.Load();
        for (QLabel *total : hero->sunScore)
            total->setText(QStringLiteral(" "));
    }
    if (g_sngScaleX != 1.0f) {
        for (ImageControl *pile : form->shanImage) {
            pile->SetStretch(true);
            SizeDesign(pile, 150, 150);
        }
    }
    g_bCanPlay = false;
    if (dealt) {
        // A new hand: nothing of the last one stays open on the table it clears.
        EndOpenHand(HandEnd::HandOnly);
        ResetTable();
    }
    if (FindLobbyWindow())
        PostToLobby(kLobbyDealt);
    g_bInGame = true;
    // A new hand collects its own four results: a result the last hand left incomplete is
    // given up, and the departures held behind it go on.
    RestartResultCollection();
    if ((form->isMinimized() || form->isMaximized()) && !g_bHiddenAuto)
        BringTableToFront(*form);
    if (!(form = g_MainForm))
        return;

    g_nThreadNo = ThreadNo(msg);
    g_bNewGamePending = true;
    form->TimerKeepAlive->stop();
    if (form->frmExit.IsLoaded() && form->frmExit.IfLoaded()->isVisible())
        form->frmExit.Unload();

    g_bWildActive = false;
    g_TimerOn[kSlotReadyCountdown] = false;
    g_TimerTicks[kSlotReadyCountdown] = 0;
    g_TimerOn[kSlotPlayCountdown] = false;
    g_ButtonDown[2] = true;
    g_bLastTrickOK = true;
    for (ImageControl *marker : form->OK)
        marker->hide();

    if (dealt) {
        const TableWatch watch;
        DealHand(msg);
        // Left while the cards flew: the table is not touched again.
        if (watch.Left())
            return;
    }

    form->Operation[3]->hide();
    form->Operation[3]->setEnabled(false);
    for (const std::size_t i : {4u, 5u}) {
        form->Operation[i]->show();
        form->Operation[i]->setEnabled(true);
    }
}
