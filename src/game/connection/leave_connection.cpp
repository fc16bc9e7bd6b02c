#include "game/connection/leave_connection.h"

#include "game/connection/proxy_handshake.h"
#include "game/connection/reconnection.h"
#include "game/seats/seat_change_display.h"
#include "platform/socket.h"
#include "protocol/login_block.h"
#include "state/data.h"
#include "table/main_form.h"

void EndConnectionOnLeave()
{
    EndReconnectionOnLeave();
    // One identity per table: the lobby's next table is logged in to with 18 and answered with
    // the login reply (keep-alive, page, reconnection allowed), never with the tag and thread
    // number of the table left.
    RestoreLoginBlock();
    // The claim countdown is counted outside the slots: left on, it would resume at the next
    // connection and answer a claim turn of a table the player has left.
    g_bBidding = false;
    g_nBidTick = 0;
    if (MainForm *form = g_MainForm) {
        EndProxyHandshake(*form->Winsock1);
        form->ucTimeFrame->hide();
        form->Number->hide();
    }
    EndSeatChangeDisplay();
}
