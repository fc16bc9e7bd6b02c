// The table state (instruction 16), by its byte 15: the new-game screen (0), players have left
// and the game is over (1), the next game (2), or players are short of coins (any other value).
#include "game/connection/leave_table.h"
#include "game/hand_end.h"
#include "game/handlers/seat_panels.h"
#include "game/instruction_handlers.h"
#include "game/seats/player_info.h"
#include "game/seats/seat_change_display.h"
#include "platform/end_program.h"
#include "platform/message_box.h"
#include "platform/socket.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/timer_slots.h"
#include "rules/bit_index.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "table/controls/scale.h"
#include "table/dialogs/dialog_support.h"
#include "table/display/wealth_label.h"
#include "table/main_form.h"
#include "table/score/hero_form.h"
#include "table/score/score_form.h"

#include <QLatin1Char>
#include <QString>

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kTableReportByte = 15;
constexpr int kTableMaskByte = 6;
constexpr int kTableSeatChangeByte = 11;
constexpr int kTableShowNowByte = 13;
constexpr int kTableWealthByte = 16;
// Byte 11 again: the coin shortage reads it as a mask of seats told to change rooms, while the
// new-game screen reads it as a seat change flag.
constexpr int kTableRoomChangeByte = 11;

const QString kTableSpectatorEndText = QStringLiteral("有用户退出，旁观结束！");

// Zeroing the ticks as well makes a later start count from the beginning.
void DisarmTableSlot(int k)
{
    g_TimerOn[std::size_t(k)] = false;
    g_TimerTicks[std::size_t(k)] = 0;
}

// The count is clamped at 0, since departures can arrive after a seat result has already set it to
// 0.
void LowerTablePlayerCount()
{
    g_nPlayerCount = std::max(0, g_nPlayerCount - 1);
}

// The message box comes first and EndProgram does not return, so callers place this last.
[[noreturn]] void EndSpectatedTable()
{
    platform::ShowMessageBox(kTableSpectatorEndText);
    EndProgram("the spectated table ended");
}

void NewGameScreen(MainForm &form, const InstructionBlock &msg)
{
    // The shuffle pieces are placed once per pending new game, which the deal or a next-game
    // report arms, and never for a spectator.
    if (g_bNewGamePending) {
        g_bNewGamePending = false;
        if (!g_bSpectator) {
            if (msg[kTableSeatChangeByte] == 1)
                g_bSeatChange = true;
            const float sy = g_sngScaleY;
            // The image sits 44 scaled units right of Time_Img and at 405 scaled down; with sy = 1
            // and a Time_Img width of 100 it goes to (144, 405). The label is 6 units lower, and
            // the browser sits under the image with its width and twice its height.
            form.ImgShuffle->move(qRound(float(form.Time_Img->width()) + 38 * sy + 6 * sy),
                                  qRound(403 * sy + 2 * sy));
            form.LblShuffle->move(form.ImgShuffle->x(),
                                  qRound(float(form.ImgShuffle->y()) + 6 * sy));
            g_bShuffleArmed = true;
            form.WebBrowser2->setGeometry(form.ImgShuffle->x(),
                                          form.ImgShuffle->y() + form.ImgShuffle->height(),
                                          form.ImgShuffle->width(), 2 * form.ImgShuffle->height());
            if (msg[kTableShowNowByte] == 1) {
                StartSeatChangeDisplay();
                g_bShuffleArmed = true; // still armed: showing it now does not use it up
            }
        }
    }
    // A multiple is read from byte 16 only while the stored one is nonzero and the display is not
    // shown now. A stored zero is never replaced here, so the label stays hidden from then on.
    if (msg[kTableShowNowByte] != 1 && isWealthMutiple != 0) {
        isWealthMutiple = ReadWealthMultiple(msg, kTableWealthByte);
        ShowWealthLabel(form, isWealthMutiple);
    } else {
        HideWealthLabel(form);
    }
}

void PlayersLeft(MainForm &form, const InstructionBlock &msg)
{
    // A mask of the present seats: with all four (15) nobody has left and the block changes
    // nothing.
    const int present = msg[kTableMaskByte] & 15;
    if (present == 15)
        return;
    DisarmTableSlot(kSlotReadyCountdown);
    g_bInGame = false;
    g_bOtherLeft = true;

    // The highest seat missing from the mask is the local one: this client has left.
    if (BitToIndex(15 - present) == BitToIndex(g_Seats[0].SeatBit)) {
        form.Winsock1->Close();
        form.Form_Unload();
    }

    g_bTableReset = false;
    QString names;
    // Each missing seat adds its nickname and a comma, and lowers the count by one. For example,
    // present = 0b1010 lists the seats with bits 1 and 4 as "A,B,", keeping the trailing comma.
    for (const int b : {1, 2, 4, 8}) {
        if ((present & b) != 0)
            continue;
        names += g_PlayerInfo[std::size_t(ScreenPosition(b))].Nickname + QLatin1Char(',');
        LowerTablePlayerCount();
    }
    // All three other panels are emptied, not only those of the missing seats.
    for (int p = 1; p <= 3; ++p) {
        EmptySeatPanel(form, p);
        form.ClearSysMsg(0);
        FreeSeat(p);
    }
    // The game is over and the other seats are empty: nothing of the hand may act any more.
    EndOpenHand(HandEnd::WithTable);
    form.ClearSysMsg(0);
    form.ClearSysMsg(1);
    form.AddSysMsg(0, names + QStringLiteral("退出了游戏！ ") + DepartureClockText());
    form.AddSysMsg(1, names + QStringLiteral("请退出重新开始游戏."));

    HeroForm *hero = form.Hero.Load();
    CenterOverTable(hero);
    hero->show();
    hero->raise();

    ShowTableEndNotice(form,
                       QStringLiteral("玩家") + names + QStringLiteral("退出了游戏！游戏结束！"));
    form.Winsock1->Close();
    SendLeaveTable();
    // A spectator's program ends here, after the leave has been sent.
    if (g_bSpectator)
        EndSpectatedTable();
}

void NextGame(MainForm &form, const InstructionBlock &msg)
{
    // Only a visible table that is neither minimized nor maximized counts as in place; hide mode
    // leaves it wherever it is.
    const bool normal = form.isVisible() && !form.isMinimized() && !form.isMaximized();
    if (!normal && !g_bHideMode)
        BringTableToFront(form);
    g_nThreadNo = ThreadNo(msg);
    // BringTableToFront may replace or drop the form, so g_MainForm is read again.
    if (MainForm *f = g_MainForm) {
        f->ImgShuffle->hide();
        f->LblShuffle->hide();
        f->WebBrowser2->hide();
    }
    // Arms the next new-game screen (report 0) to place the shuffle pieces.
    g_bNewGamePending = true;
}

void CoinShortage(MainForm &form, const InstructionBlock &msg)
{
    g_bInGame = false;
    HideSeatChangeDisplay(form);

    // The short seats are those missing from the mask; for example, mask 0b1101 gives short =
    // 0b0010.
    const int shortSeats = 15 - (msg[kTableMaskByte] & 15);
    const int local = g_Seats[0].SeatBit;
    QString list;
    // Other short players' nicknames are joined by a full-width comma, and the last comma is
    // chopped. The local seat is left out here and added below by its account name.
    for (int i = 0; i < 4; ++i) {
        const int b = 1 << i;
        if ((shortSeats & b) != 0 && b != local)
            list += g_PlayerInfo[std::size_t(ScreenPosition(b))].Nickname + QStringLiteral("，");
    }
    if (!list.isEmpty())
        list.chop(1);
    // Judged by the seat bit, not by the name: an empty account name is short all the same.
    const bool ownShort = (shortSeats & local) != 0 && local != 0;
    QString own;
    // The own name follows a comma only when others are listed; it is the account name from
    // g_Seats, not the nickname.
    if (ownShort)
        own = (list.isEmpty() ? QString() : QStringLiteral("，")) + g_Seats[0].Name;

    form.ClearSysMsg(0);
    form.AddSysMsg(0, QStringLiteral("玩家") + list + own + QStringLiteral("金币不够，退出游戏！"));
    DisarmTableSlot(kSlotReadyCountdown);

    // The score board is centred and shown only while the table is not minimized.
    if (!form.isMinimized()) {
        ScoreForm *score = form.Score.Load();
        CenterOverTable(score);
        score->show();
        score->raise();
    }

    if (ownShort) {
        g_bOtherLeft = true;
        // The table ends for the player, and what of the hand is open with it.
        EndOpenHand(HandEnd::WithTable);
        // The local seat's bit in byte 11 chooses between the change-room text and the other text.
        ShowTableEndNotice(form,
                           (msg[kTableRoomChangeByte] & local) != 0
                               ? QStringLiteral("您的金币不够，请更换房间或充值后继续游戏！")
                               : QStringLiteral("您的金币不够，请领取低保或充值后继续游戏！"));
        // The login and link-watch slots, reconnection and the TimerBong are all stopped before
        // the socket closes.
        DisarmTableSlot(kSlotLogin);
        DisarmTableSlot(kSlotLinkWatch);
        g_bCanReconnect = false;
        form.TimerBong->stop();
        form.Winsock1->Close();
        DisarmTableSlot(kSlotReadyCountdown);
        // Like the departure of all players: each of the three other seats lowers the clamped
        // count once and is emptied, freed and loses its wealth multiple.
        for (int p = 1; p <= 3; ++p) {
            LowerTablePlayerCount();
            g_bTableReset = false;
            EmptySeatPanel(form, p);
            form.ClearSysMsg(0);
            FreeSeat(p);
            DropSeatWealthMultiple(form, p, false);
        }
        if (form.TimerKeepAlive->isActive())
            form.TimerKeepAlive->stop();
        SendLeaveTable();
    }

    // Every shortage, the local player's own or not, ends the ready countdown and leaves the
    // in-game state.
    DisarmTableSlot(kSlotReadyCountdown);
    g_bInGame = false;
    g_bTableReset = false;
    if (g_bSpectator)
        EndSpectatedTable();
}

} // namespace

void HandleTableState(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    // Any value other than 0, 1 or 2 is taken as a coin shortage.
    switch (msg[kTableReportByte]) {
    case 0:
        NewGameScreen(*form, msg);
        break;
    case 1:
        PlayersLeft(*form, msg);
        break;
    case 2:
        NextGame(*form, msg);
        break;
    default:
        CoinShortage(*form, msg);
        break;
    }
}
