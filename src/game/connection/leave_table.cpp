/*
 * Carries out leaving a table. SendLeaveTable tells the server; ClearTableAfterLeave empties the
 * timers, socket, seats, forms and session. The exit-confirmation and notice-window handlers
 * combine these inside a TableLeaveScope, so a second click during their waits returns at once.
 * The waits run the message loop and the window may go meanwhile, so every step after a wait
 * re-reads g_MainForm and checks it before touching a form.
 */
#include "game/connection/leave_table.h"

#include "game/connection/handler_guard.h"
#include "game/connection/leave_connection.h"
#include "game/connection/leave_guard.h"
#include "game/connection/table_link.h"
#include "game/connection/tick_sleep.h"
#include "game/game_operations.h"
#include "game/hand_end.h"
#include "game/lobby_link.h"
#include "game/seats/seat_change_display.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/waits.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/link_settings.h"
#include "state/player_state_reset.h"
#include "state/seats.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/score/hero_form.h"
#include "table/score/score_form.h"
#include "table/score/score_record.h"
#include "table/table_state.h"

#include <cstddef>
#include <cstdint>

namespace {

// Upper bound, in milliseconds, for flushing the leave block before the socket is closed.
constexpr int kLeaveFlushMs = 1000;
constexpr int kCloseWaitPollMs = 10;
constexpr float kLeaveWaitSeconds = 0.4f;
constexpr float kLeaveWaitAfterReconnectSeconds = 0.8f;

void DisarmTableSlots()
{
    // Every table slot is switched off, and the link watch's count restarts at zero for when it is
    // next armed.
    for (const int k : {kSlotSend, kSlotReceive, kSlotLogin, kSlotChatBlink, kSlotLinkWatch,
                        kSlotPlayCountdown, kSlotReadyCountdown})
        g_TimerOn[std::size_t(k)] = false;
    g_TimerTicks[kSlotLinkWatch] = 0;
}

// The lobby comes back in place of the table; without it the program ends.
void BackToLobby()
{
    if (!FindLobbyWindow())
        EndLobbyWindowNotFound();
    if (g_MainForm)
        g_MainForm->showMinimized();
    RestoreLobbyWindow();
}

} // namespace

InstructionBlock MakeReadyBlock()
{
    InstructionBlock b;
    b[kInstrByte] = InstrReady;
    b[kSeatByte] = g_Seats[0].SeatBit;
    b[15] = 1;
    return b;
}

void SendLeaveTable()
{
    const InstructionBlock leave = MakeReadyBlock();
    // Slots and the connection's side end before anything is sent, so no slot or handshake writes
    // to the socket during the wait below.
    DisarmTableSlots();
    EndConnectionOnLeave(); // nothing of a handshake or a reconnection goes on in the wait
    g_bOtherLeft = true;
    if (MainForm *form = g_MainForm) {
        StopSchedulerTick(*form);
        form->TimerKeepAlive->stop();
        // Before its login a connection is nobody's seat: a leave there would come ahead of
        // the login, and through a proxy into the handshake.
        if (TableLinkUp(*form->Winsock1)) {
            // Written straight to the socket and flushed for up to a second, because the clean-up
            // that follows closes it.
            form->Winsock1->SendData(leave.data(), leave.Bytes.size());
            form->Winsock1->FlushWritten(kLeaveFlushMs);
        }
    }
    WaitSecondsWithMessages(g_bReconnected ? kLeaveWaitAfterReconnectSeconds : kLeaveWaitSeconds);
    // After a deliberate leave, no reconnection is attempted.
    g_bCanReconnect = false;
    EndSeatChangeDisplay();
}

void ClearTableAfterLeave()
{
    // Counted first, so any TableWatch held by a waiting handler reports Left from here on, and
    // tests see the table before any part of it is emptied.
    NoteTableCleared();
    EndOpenHand(HandEnd::WithTable);
    g_bInGame = false;
    g_ButtonDown[2] = true;
    DisarmTableSlots();
    EndConnectionOnLeave();

    MainForm *form = g_MainForm;
    if (form) {
        StopSchedulerTick(*form);
        form->TimerKeepAlive->stop();
        form->TimerKeepAlive->setInterval(5000);
    }
    g_bHoldLeave = false;
    if (form) {
        form->ClearSysMsg(0);
        form->ClearSysMsg(1);
        form->Winsock1->Close();
    }
    // Cleared here so the lobby's close requests are no longer answered as a pending login.
    g_bLoginPending = false;
    const std::uint32_t start = platform::TickCountMs();
    // Polls every 10 ms until the socket stops reporting connected or g_nSocketCloseWaitMs passes.
    // The unsigned subtraction keeps the elapsed time right across a tick-count wrap: a start of
    // 0xFFFFFFF0 and a now of 0x10 give 32 ms.
    while (g_MainForm && g_MainForm->Winsock1->State() == platform::sckConnected &&
           platform::TickCountMs() - start < std::uint32_t(g_nSocketCloseWaitMs))
        WaitMsWithMessages(kCloseWaitPollMs);

    form = g_MainForm; // the wait may have let the window go
    for (int p = 0; p < 4; ++p) {
        const auto i = std::size_t(p);
        if (form) {
            form->Tou[i]->ClearPicture();
            form->Nid[i]->clear();
            form->Cash[i]->clear();
            form->Level[i]->clear();
        }
        // The seat records are emptied even when the window is gone; only the widgets depend on
        // form.
        g_Seats[i].Name.clear();
        g_Seats[i].SeatBit = 0;
        ClearPlayerOnLeave(p);
    }
    if (form) {
        HeroForm *hero = form->Hero.Load();
        ScoreForm *score = form->Score.Load();
        for (std::size_t p = 0; p < 4; ++p) {
            hero->Tou[p]->ClearPicture();
            hero->ID[p]->clear();
            hero->Num->clear();
            hero->Grade[p]->clear();
            score->Tou[p]->ClearPicture();
            score->ID[p]->clear();
            score->State[p]->clear();
            // Each seat has two state labels on the score form, at p and p + 4, which covers
            // indices 0 to 7.
            score->State[p + 4]->clear();
            form->Speak[p]->hide();
            form->OK[p]->hide();
        }
        hero->hide();
        score->hide();
    }
    ClearSessionOnLeave();
    DeleteScoreRecord();
    if (form)
        form->Talk->Text1->clear();

    ResetSocketBuffers(); // the held departures go with the rest
    g_nPlayerCount = 0;
    g_bInGame = false;
    g_juNum = 0;
    ResultCount = 0;

    if (form)
        form->showMinimized();
    g_nTimeouts = 0;
    g_bHideMode = false;
    ClearPhraseTabHoverOnLeave();

    if (form) {
        form->frmOtherExit.Unload();
        form->frmExit.Unload();
        LoadGifResource(PictureId(g_ButtonRes, 4), QStringLiteral("GIF"), form->AnNiu[2]);
    }
    g_bFirstStart = true;
    if (form) {
        form->Imgwealth->hide();
        form->lbwealth->hide();
    }
    g_WealthMultiple.fill(0);
}

void ShowTableEndNotice(MainForm &form, const QString &text)
{
    form.frmOtherExit->ShowNotice(text);
}

void ClearTableAndPlayers()
{
    g_bTableReset = false;
    ClearTableAfterLeave();
    ResetPlayerState2();
    ResetTable();
}

void frmExit_pbCloseMe_Click()
{
    // A way out already running returns here. The scope's end runs the lobby requests that arrived
    // during this way out.
    if (TableLeaveRunning())
        return;
    TableLeaveScope leaving;
    // Cleared before the send and its wait, so a TableWatch taken during the game reports Left
    // from here on.
    g_bInGame = false;
    if (g_MainForm && g_MainForm->Winsock1->State() == platform::sckConnected) {
        g_TimerOn[kSlotLinkWatch] = false;
        g_TimerTicks[kSlotLinkWatch] = 0;
        SendLeaveTable();
    }
    // The clean-up runs whether or not the leave block could be sent.
    ClearTableAndPlayers();
    BackToLobby();
    // Re-checked because the waits above may have let the window go.
    if (g_MainForm)
        g_MainForm->frmExit.Unload();
}

void frmExit_pbCancel_Click()
{
    if (g_MainForm)
        g_MainForm->frmExit.Unload();
}

void frmOtherExit_imgOK_Click()
{
    if (TableLeaveRunning())
        return;
    TableLeaveScope leaving;
    // The table is cleared before the notice window unloads, and the lobby comes back last.
    ClearTableAndPlayers();
    if (g_MainForm)
        g_MainForm->frmOtherExit.Unload();
    BackToLobby();
}

void frmOtherExit_imgCancel_Click()
{
    g_bOtherLeft = true;
    if (g_MainForm)
        g_MainForm->frmOtherExit.Unload();
}
