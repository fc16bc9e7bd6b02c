// The ready report (instruction 23): the named player's ready badge; when the three other
// players are ready the table is reset for the coming game.
#include "game/instruction_handlers.h"
#include "protocol/instruction_block.h"
#include "state/data.h"
#include "state/player_state_reset.h"
#include "state/seats.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"

#include <QString>

#include <cstddef>

void HandlePlayerReady(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    const QString name = SingleByteText(msg, 16, 31);
    if (msg[15] == 1) {
        for (std::size_t p = 0; p < 4; ++p) {
            if (!form->Nid[p]->text().isEmpty() && g_Seats[p].Name == name) {
                form->OK[p]->show();
                form->OK[p]->raise();
            }
        }
    }
    if (!form->OK[1]->isHidden() && !form->OK[2]->isHidden() && !form->OK[3]->isHidden()) {
        ResetTable();
        ResetPlayerState2();
        g_bTableReset = true;
    }
}
