// The player card: shown when the mouse rests on an avatar with a player, hidden by a move over
// the bars or the table surface.
#include "table/main_form.h"

#include "state/player_info.h"
#include "table/controls/scale.h"
#include "table/dialogs/dialog_support.h"
#include "table/dialogs/information_form.h"

#include <QWidget>

#include <cmath>
#include <cstddef>

void MainForm::Tou_MouseMove(int Index, int /*button*/, int /*shift*/, int /*x*/, int /*y*/)
{
    if (Index < 0 || Index >= int(g_PlayerInfo.size()))
        return;
    if (const InformationForm *shown = Information.IfLoaded(); shown && shown->isVisible())
        return;
    const PlayerInfo &player = g_PlayerInfo[std::size_t(Index)];
    if (player.Nickname.isEmpty())
        return;
    InformationForm *card = Information.Load();
    const int left = x() + Pic1->x();
    const int top = y() + Pic1->y();
    if (Index == 0) {
        // The small table's top is in the table window's measures, from the primary screen's
        // corner where the window opens.
        const int cardTop = g_sngScaleX < 1.0f ? ScreenCorner().y() + int(height() * 0.3)
                                               : int(top + height() * 0.42);
        card->move(left, cardTop);
    } else {
        const int third = int(std::lround(double(Index - 1) * width())) / 3;
        card->move(left + third, int(top + height() * 0.11));
    }
    card->ShowPlayer(player);
    card->show();
}

void MainForm::imgDinglan_MouseMove()
{
    if (QWidget *card = Information.IfLoaded())
        card->hide();
}
