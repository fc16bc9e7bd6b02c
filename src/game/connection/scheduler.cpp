/*
 * Each tick first advances every slot's count, then runs each slot whose count has reached its
 * period while its flag in g_TimerOn is set, resetting that count; a count that reaches its period
 * while the slot is off is reset anyway, so it keeps cycling. The slots share the g_TimerOn and
 * g_TimerTicks arrays with the code that arms them elsewhere, and the claim, play and ready
 * countdowns share g_nCountdown. The claim countdown is paced by g_nBidTick rather than a slot.
 * g_bTickRunning marks a tick in progress, and g_MainForm is read again before every slot that
 * needs the window.
 */
#include "game/connection/scheduler.h"

#include "game/connection/dispatcher.h"
#include "game/connection/handler_guard.h"
#include "game/connection/leave_table.h"
#include "game/connection/scheduler_state.h"
#include "game/connection/silence_bound.h"
#include "game/connection/table_link.h"
#include "game/connection/tick_sleep.h"
#include "game/game_operations.h"
#include "game/lobby_link.h"
#include "game/play/claim_answer.h"
#include "game/score/game_result.h"
#include "game/seats/seat_change_display.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/waits.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/send.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/player_state_reset.h"
#include "state/seats.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/display/label_updates.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"
#include "table/table_state.h"

#include <QColor>
#include <QLabel>
#include <QObject>
#include <QTimer>

#include <climits>
#include <cstddef>

namespace {

// Periods are in 50 ms ticks: the receive slot runs every 100 ms, the login slot every 200 ms, the
// blink every 400 ms and the countdowns once a second.
constexpr int kPeriodReceive = 2;
constexpr int kPeriodLogin = 4;
constexpr int kPeriodBlink = 8;
constexpr int kPeriodSecond = 20;
constexpr int kBeepVolume = 3000;

// A count of a slot that nothing resets (a never-armed slot, a disarmed link watch) stops at
// the largest int rather than overflowing over a long session.
void Count(int &ticks)
{
    if (ticks < INT_MAX)
        ++ticks;
}

// Counting happens at the start of a tick, so a slot armed here first runs a full period later;
// for example, the login slot runs on the fourth tick after it is armed.
void Arm(int k)
{
    g_TimerOn[std::size_t(k)] = true;
    g_TimerTicks[std::size_t(k)] = 0;
}

void Disarm(int k)
{
    g_TimerOn[std::size_t(k)] = false;
    g_TimerTicks[std::size_t(k)] = 0;
}

int &Ticks(int k)
{
    return g_TimerTicks[std::size_t(k)];
}

bool On(int k)
{
    return g_TimerOn[std::size_t(k)];
}

// A tick that changes nothing paints nothing: the label is set only where it differs.
void ShowCountdown(MainForm &form, unsigned rgb)
{
    SetLabelText(form.Number, QString::number(g_nCountdown));
    SetLabelColour(form.Number, QColor::fromRgb(rgb));
}

void HideClock(MainForm &form)
{
    form.ucTimeFrame->hide();
    form.Number->hide();
}

void LoadButtonPicture(int resIndex, QLabel *button)
{
    ShowGifPicture(PictureId(g_ButtonRes, resIndex), button);
}

// --- The slots ---

void SendSlot(MainForm &form)
{
    if (Ticks(kSlotSend) >= 1 && On(kSlotSend)) {
        SendQueuedBlockOnTableLink(*form.Winsock1); // disarms the slot when nothing is queued
        Ticks(kSlotSend) = 0;
    }
    // While the slot is off, its count goes back to 0 each tick instead of climbing towards
    // INT_MAX.
    if (Ticks(kSlotSend) >= 1)
        Ticks(kSlotSend) = 0;
}

// A hand without a block for about 500 s: the link is dead and the table is left.
void SilenceWatchdog()
{
    if (!g_bInGame)
        return;
    ++g_nSilenceTicks;
    // The count rises before the comparison, so with the default bound of 4999 the 5000th silent
    // pass clears the table; at one pass per 100 ms, that is about 500 s.
    if (g_nSilenceTicks <= SilencePassesMax())
        return;
    if (!FindLobbyWindow())
        EndLobbyWindowNotFound();
    if (MainForm *form = g_MainForm) {
        form->ClearSysMsg(0);
        form->AddSysMsg(0, kSilenceLine);
        form->showMinimized();
    }
    RestoreLobbyWindow();
    ClearTableAndPlayers();
    g_nSilenceTicks = 0;
}

void ReceiveSlot()
{
    if (Ticks(kSlotReceive) >= kPeriodReceive && On(kSlotReceive)) {
        SilenceWatchdog();
        if (ReceivedBlockWaiting()) {
            // A held departure report goes before the ring's next block once the hold ends.
            const bool released = !g_bHoldLeave && g_nHeldLeave > 0;
            // released is read before the block is taken, from the hold state as it stood before
            // this pass.
            switch (TakeReceivedBlock()) {
            case TakeResult::Dispatch:
                if (released)
                    HandleHeldInstruction(g_MsgIn);
                else
                    HandleInstruction(g_MsgIn);
                break;
            case TakeResult::Held:
            case TakeResult::Discarded:
                KeepReconnectTag(g_MsgIn);
                break;
            case TakeResult::None:
                break;
            }
            if (g_bInGame)
                g_nSilenceTicks = 0;
        }
        // When another block is already waiting, the count restarts at 1 rather than 0, so the
        // next tick's count reaches 2 and that block is taken 50 ms later instead of 100 ms.
        Ticks(kSlotReceive) = ReceivedBlockWaiting() ? 1 : 0;
    }
    if (Ticks(kSlotReceive) >= kPeriodReceive)
        Ticks(kSlotReceive) = 0;
}

void LoginSlot(MainForm &form)
{
    // This retries every 200 ms until the socket reports connected. NoteLoginSent makes
    // TableLinkUp true for this connection; arming the link watch then checks that connection
    // every tick.
    if (Ticks(kSlotLogin) >= kPeriodLogin && On(kSlotLogin)) {
        PostToLobby(kLobbyConnecting);
        if (form.Winsock1->State() == platform::sckConnected) {
            g_bLoginPending = true;
            PostToLobby(kLobbyLoginSent);
            if (g_LoginBlock[kInstrByte] == InstrReconnect)
                SleepSeconds(0.01f);
            form.Winsock1->SendData(g_LoginBlock.data(), g_LoginBlock.Bytes.size());
            NoteLoginSent(*form.Winsock1);
            Arm(kSlotLinkWatch);
            Disarm(kSlotLogin);
        }
    }
    if (Ticks(kSlotLogin) >= kPeriodLogin)
        Ticks(kSlotLogin) = 0;
}

void BlinkSlot(MainForm &form)
{
    if (Ticks(kSlotChatBlink) >= kPeriodBlink && On(kSlotChatBlink)) {
        // The picture alternates with the parity of the count. From 3, it shows 2, 3 and 2, and at
        // 0 it shows 2 once more and disarms, so the blink always ends on picture 2.
        if (g_nBlinkCount < 1) {
            LoadButtonPicture(2, form.AnNiu[1]);
            Disarm(kSlotChatBlink);
        } else {
            LoadButtonPicture(g_nBlinkCount % 2 != 0 ? 2 : 3, form.AnNiu[1]);
            --g_nBlinkCount;
        }
    }
    if (Ticks(kSlotChatBlink) >= kPeriodBlink)
        Ticks(kSlotChatBlink) = 0;
}

void ClaimCountdown(MainForm &form)
{
    if (g_bBidding && g_bLoggedIn && g_nBidTick >= kPeriodSecond) {
        if (g_nCountdown > 0) {
            --g_nCountdown;
            ShowCountdown(form, g_nCountdown < 6 ? kCountdownRed : kCountdownGreen);
        } else {
            // Only the local seat's own turn is answered; another seat's only loses its clock.
            if (g_bMustAct)
                AnswerClaim(ClaimDecline);
            HideClock(form);
            g_bBidding = false;
            g_nBidTick = 0;
        }
    }
    // g_nBidTick goes back to 0 each second even when no claim countdown is running.
    if (g_nBidTick > kPeriodSecond - 1)
        g_nBidTick = 0;
}

void PlayTimedOut(MainForm &form)
{
    for (int i = 0; i < 3; ++i)
        form.Operation[std::size_t(i)]->hide();
    if (g_bMustAct) {
        if (!form.isEnabled())
            form.setEnabled(true);
        UnloadSelectDialog();
        if (!g_bHideMode) {
            ++g_nTimeouts;
            // A g_nMaxTimeouts of 0 or less never presses the away key; hide mode does not count
            // timeouts at all.
            if (g_nMaxTimeouts > 0 && g_nTimeouts >= g_nMaxTimeouts)
                PressAwayKeyOnTable();
        }
        if (g_bMustLead) {
            if (g_Seats[0].CardCount >= 1) {
                LowerRaisedHandCards();
                SuggestLead();
                PlaySelectedCards(PlayByCountdown);
            }
        } else {
            // When the seat is not leading, it sends a play block for the local seat with byte 15
            // set to 1. It does not play cards.
            InstructionBlock pass;
            pass[kInstrByte] = InstrPlay;
            pass[kSeatByte] = g_Seats[0].SeatBit;
            pass[15] = 1;
            SendInstruction(pass);
        }
    }
    g_bMyTurn = false;
    // g_MainForm is read again here because the calls above may have let the window go.
    if (g_MainForm)
        HideClock(*g_MainForm);
    // Only the flag is cleared here; the caller resets the slot's count after this returns.
    g_TimerOn[kSlotPlayCountdown] = false;
}

void PlayCountdown(MainForm &form)
{
    if (Ticks(kSlotPlayCountdown) >= kPeriodSecond && On(kSlotPlayCountdown) && g_bLoggedIn) {
        if (g_nCountdown > 0) {
            --g_nCountdown;
            if (g_nCountdown < 6) {
                ShowCountdown(form, kCountdownRed);
                if (g_bFunctionSound) {
                    PlayWave(g_SoundFile[6], false);
                    SetWaveVolume(kBeepVolume);
                }
            } else {
                ShowCountdown(form, kCountdownGreen);
            }
        } else {
            PlayTimedOut(form);
        }
        Ticks(kSlotPlayCountdown) = 0;
    }
    if (Ticks(kSlotPlayCountdown) >= kPeriodSecond)
        Ticks(kSlotPlayCountdown) = 0;
}

void ReadyTimedOut(MainForm &form)
{
    HideClock(form);
    // The countdown sends ready itself, so the button shows "continue" and is latched as a
    // press of it would leave it.
    LoadButtonPicture(6, form.AnNiu[2]);
    g_ButtonDown[2] = true;
    // g_bTableReset keeps the table and player state from being reset a second time if something
    // has already reset them.
    if (!g_bTableReset) {
        ResetTable();
        ResetPlayerState();
        g_bTableReset = true;
    }
    InstructionBlock ready = MakeReadyBlock();
    SendInstruction(ready);
    if (g_bShuffleArmed && g_bSeatChange)
        StartSeatChangeDisplay();
    g_TimerOn[kSlotReadyCountdown] = false;
}

void ReadyCountdown(MainForm &form)
{
    if (Ticks(kSlotReadyCountdown) >= kPeriodSecond && On(kSlotReadyCountdown) && g_bLoggedIn) {
        if (g_nCountdown > 0) {
            --g_nCountdown;
            ShowCountdown(form, g_nCountdown < 6 ? kCountdownRed : kCountdownGreen);
        } else {
            ReadyTimedOut(form);
        }
        Ticks(kSlotReadyCountdown) = 0;
    }
    if (Ticks(kSlotReadyCountdown) >= kPeriodSecond)
        Ticks(kSlotReadyCountdown) = 0;
}

void LinkWatch(MainForm &form)
{
    if (Ticks(kSlotLinkWatch) >= 1 && On(kSlotLinkWatch)) {
        // If reconnection is not allowed, the watch stays armed and sees the lost link again on
        // every tick. If it is allowed, it disarms first, so only one reconnection worker gets
        // loaded.
        if (form.Winsock1->State() != platform::sckConnected) {
            if (!FindLobbyWindow())
                EndLobbyWindowNotFound();
            if (g_bCanReconnect) {
                g_bLoggedIn = false;
                Disarm(kSlotLinkWatch);
                form.frmReconnect.Load(); // loaded hidden; it runs the reconnection
            }
        }
        Ticks(kSlotLinkWatch) = 0;
    }
}

bool g_bTickRunning = false;

// The flag is cleared when the tick's scope ends, on every return path, so an early return cannot
// leave later ticks blocked.
struct TickRunning
{
    TickRunning() { g_bTickRunning = true; }
    ~TickRunning() { g_bTickRunning = false; }
    TickRunning(const TickRunning &) = delete;
    TickRunning &operator=(const TickRunning &) = delete;
};

} // namespace

void TimerBong_Timer()
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    form->TimerBong->stop();
    // Something inside a tick or a handler (a connection made while it waits) may have started
    // the timer again: that tick does nothing, and the running one starts the timer at its end.
    if (g_bTickRunning || HandlerRunning())
        return;
    const TickRunning running;

    // The counts advance before any slot runs, so each slot's comparison includes this tick.
    for (int k = 0; k <= kSlotReadyCountdown; ++k)
        Count(Ticks(k));
    Count(g_nBidTick);
    Count(Ticks(9));

    // Anything that waits inside a slot may let the window go; each slot checks it again.
    SendSlot(*form);
    ExpireStalledResult();
    ReceiveSlot();
    if ((form = g_MainForm))
        LoginSlot(*form);
    if ((form = g_MainForm))
        BlinkSlot(*form);
    if ((form = g_MainForm))
        ClaimCountdown(*form);
    if ((form = g_MainForm))
        PlayCountdown(*form);
    if ((form = g_MainForm))
        ReadyCountdown(*form);
    if ((form = g_MainForm))
        LinkWatch(*form);

    if ((form = g_MainForm))
        EndTick(*form);
}

void TimerKeepAlive_Timer()
{
    InstructionBlock keepAlive;
    keepAlive[kInstrByte] = InstrKeepAlive;
    keepAlive[kSeatByte] = g_Seats[0].SeatBit;
    SendInstruction(keepAlive);
}

void WireProtocolTimers()
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    // The flag stored on the form makes repeated calls connect each timer only once per window; a
    // newly created window is wired again.
    static const char *const kWired = "morvaskProtocolTimersWired";
    if (form->property(kWired).toBool())
        return;
    form->setProperty(kWired, true);
    form->TimerBong->setInterval(kSchedulerIntervalMs);
    QObject::connect(form->TimerBong, &QTimer::timeout, form, &TimerBong_Timer);
    QObject::connect(form->TimerKeepAlive, &QTimer::timeout, form, &TimerKeepAlive_Timer);
    WakeTickOnWork(*form);
}
