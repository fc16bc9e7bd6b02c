/*
 * Helpers that the departure and coin-shortage handlers call on a seat that empties, along with
 * tracing of blocks left unread and the departure time text. They work on the shared seat tables,
 * player records and the main form's controls, and keep no state of their own.
 */
#include "game/handlers/seat_panels.h"

#include "game/lobby_link.h"
#include "game/seats/wealth_multiple.h"
#include "platform/trace.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "table/display/wealth_label.h"
#include "table/main_form.h"

#include <QTime>

#include <cstddef>
#include <cstdint>

void EmptySeatPanel(MainForm &form, int p)
{
    const auto i = std::size_t(p);
    form.OK[i]->hide();
    form.Tou[i]->ClearPicture();
    form.Nid[i]->clear();
    form.Cash[i]->clear();
    form.Level[i]->clear();
}

void FreeSeat(int p)
{
    g_Seats[std::size_t(p)].Name.clear();
    EmptyPlayerInfo(g_PlayerInfo[std::size_t(p)]);
}

void DropSeatWealthMultiple(MainForm &form, int p, bool place)
{
    // With no multiplier at the table, the seat's entry is left as it is and only the label hides.
    if (isWealthMutiple == 0) {
        HideWealthLabel(form);
        return;
    }
    g_WealthMultiple[std::size_t(p)] = 0;
    // The smallest is taken after this seat's entry is zeroed.
    const std::int32_t shown = GetMinWealthMultiple();
    ShowWealthLabel(form, shown);
    if (place)
        PlaceWealthLabel(form, shown);
}

void HideSeatChangeDisplay(MainForm &form)
{
    form.LblShuffle->hide();
    form.ImgShuffle->hide();
    g_bShuffleArmed = false;
    g_bShuffleShown = false;
    form.WebBrowser2->hide();
}

void BringTableToFront(MainForm &form)
{
    form.showNormal();
    MinimizeLobbyWindow();
    // The raise and the activation go through g_MainForm, and only while it is set.
    if (g_MainForm) {
        g_MainForm->raise();
        g_MainForm->activateWindow();
    }
}

void TraceIgnoredBlock(const InstructionBlock &msg, const QString &why)
{
    platform::Trace("dropped", {why, QString::number(msg.Instruction())});
    // The hook is optional; when it is unset, only the trace is written.
    if (g_OnIgnoredBlock)
        g_OnIgnoredBlock(msg);
}

QString DepartureClockText()
{
    const QTime t = QTime::currentTime();
    // arg on an int adds no padding, so five past nine and three seconds shows as 9:5:3.
    return QStringLiteral("%1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second());
}
