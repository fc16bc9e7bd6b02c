// The departure report (instruction 21): frees the departed player's seat and resets the table,
// ending what of the hand is still open; between games the ready countdown starts again. The
// local player's own departure ends the program.
#include "game/hand_end.h"
#include "game/handlers/seat_panels.h"
#include "game/instruction_handlers.h"
#include "game/seats/ready_countdown.h"
#include "platform/end_program.h"
#include "platform/gbk_text.h"
#include "protocol/instruction_block.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/player_state_reset.h"
#include "state/seats.h"
#include "table/display/hand_leftovers.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/table_state.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kLeftNameShiftByte = 8;
constexpr int kLeftReadyTimeByte = 11;
constexpr int kLeftNameByte = 16;

// The first character is always byte 16 (less one when the name is shifted), the rest a
// single-byte text. A shifted 0 would lie below every character: the name is taken as empty.
QString DepartedName(const InstructionBlock &msg)
{
    int first = msg[kLeftNameByte];
    if (msg[kLeftNameShiftByte] == 1) {
        if (first == 0)
            return {};
        --first;
    }
    return platform::GbkCodeToChar(std::uint16_t(first)) +
           SingleByteText(msg, kLeftNameByte + 1, 31);
}

} // namespace

void HandlePlayerLeft(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    HideSeatChangeDisplay(*form);

    const QString name = DepartedName(msg);
    if (!name.isEmpty() && name == g_Seats[0].Name)
        EndProgram("the local player left the table");

    g_TimerOn[kSlotReadyCountdown] = false;

    for (int p = 1; p <= 3; ++p) {
        const auto i = std::size_t(p);
        if (name.isEmpty() || g_Seats[i].Name != name)
            continue;
        g_nPlayerCount = std::max(0, g_nPlayerCount - 1);
        g_bTableReset = false;
        EmptySeatPanel(*form, p);
        form->ClearSysMsg(0);
        form->AddSysMsg(0, g_PlayerInfo[i].Nickname + QStringLiteral("退出了游戏 ") +
                               DepartureClockText());
        form->ClearSysMsg(1);
        EndWhisperTo(*form, g_Seats[i].SeatBit);
        FreeSeat(p);
        DropSeatWealthMultiple(*form, p, true);
    }

    // The reset ends the hand on the table, and what of it is open goes with it: left armed, the
    // play countdown would pass for the player after the hand (on the seconds of the ready
    // countdown, which it shares), the claim countdown would answer for him, the reading
    // chooser would play cards no longer shown.
    EndOpenHand(HandEnd::HandOnly);
    ResetPlayerState2();
    ResetTable();

    if (g_bNewGamePending) {
        g_bNewGamePending = false;
        g_ButtonDown[2] = false;
        g_bInGame = false;
        g_bTableReset = false;
        if (!g_bSpectator)
            StartReadyCountdown(msg[kLeftReadyTimeByte] == 1 ? 10 : 15);
    }
    if (!form->TimerKeepAlive->isActive())
        form->TimerKeepAlive->start();
    if (g_bSpectator)
        EndProgram("a player left the spectated table");
}
