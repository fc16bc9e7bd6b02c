// The play buttons and the claim buttons of the table window. What acts on the game (play,
// hint, pass, last trick, a claim) leaves the window as a signal; sort and reset selection are
// the window's own.
#include "rules/cards.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/dialogs/chu_pai_form.h"
#include "table/main_form.h"

#include <cstddef>

namespace {

enum OperationIndex { kPlay = 0, kHint = 1, kPass = 2, kSort = 3, kLastTrick = 4, kReset = 5 };

} // namespace

void MainForm::HideIllegalPlayNotice()
{
    if (ChuPai.IsLoaded() && ChuPai->isVisible())
        ChuPai->hide();
}

void MainForm::UnloadTurnDialogs()
{
    frmSelect.Unload();
    ChuPai.Unload();
    setEnabled(true);
}

void MainForm::ConnectDecisionButtons()
{
    for (std::size_t i = 0; i < Operation.size(); ++i)
        connect(Operation[i], &ImageControl::Click, this, [this, i] { Operation_Click(int(i)); });
    for (std::size_t i = 0; i < btnJiaofen.size(); ++i)
        connect(btnJiaofen[i], &ImageControl::Click, this, [this, i] { btnJiaofen_Click(int(i)); });
}

void MainForm::Operation_Click(int Index)
{
    switch (Index) {
    case kPlay:
    case kHint:
    case kPass:
    case kLastTrick:
        emit OperationClicked(Index);
        return;
    case kReset:
        if (!g_bLoggedIn)
            return;
        HideIllegalPlayNotice();
        // Every raised card goes back to the hand line.
        for (int i = 0; i < g_Seats[0].CardCount && i < int(g_Seats[0].Cards.size()); ++i) {
            const int pic = g_Seats[0].Cards[std::size_t(i)].PicIndex;
            if (pic < 0 || pic >= int(cardImage0.size()))
                continue;
            ImageControl *card = cardImage0[std::size_t(pic)];
            if (card->y() < g_nHandTop)
                card->move(card->x(), g_nHandTop);
        }
        return;
    case kSort:
        if (g_bLoggedIn)
            HideIllegalPlayNotice();
        return;
    default:
        return;
    }
}

void MainForm::btnJiaofen_Click(int Index)
{
    if (Index == 0 || Index == 1)
        emit ClaimClicked(Index);
}
