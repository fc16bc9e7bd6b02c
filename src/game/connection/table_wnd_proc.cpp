// The table window's procedure: the lobby's requests to the table. The close, leave and connect
// requests change the table, so while a handler waits they run after it.
#include "game/connection/leave_guard.h"
#include "game/connection/leave_table.h"
#include "game/connection/proxy_handshake.h"
#include "game/connection/table_link.h"
#include "game/connection/way_out_requests.h"
#include "game/connection/way_out_trace.h"
#include "game/lobby_link.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/trace_events.h"
#include "platform/window_link.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/main_form.h"
#include "table/table_state.h"
#include "table/window/window_procedure.h"

#include <QString>

#include <cstdint>

namespace {

bool Connected()
{
    return g_MainForm && g_MainForm->Winsock1->State() == platform::sckConnected;
}

// Leaves the table at the lobby's request: the leave block when the link stands, then the
// clean-up. The hand goes with the table, as on every other way out: left on the minimised
// window, it would come back with its play buttons at the next table until its first report.
void LeaveForLobby()
{
    const TableLeaveScope leaving;
    if (Connected()) {
        g_TimerOn[kSlotLinkWatch] = false;
        g_TimerTicks[kSlotLinkWatch] = 0;
        SendLeaveTable();
    }
    ClearTableAndPlayers();
}

void Query()
{
    if (!FindLobbyWindow())
        return;
    PostToLobby(g_bInGame ? kLobbyGameRunning : kLobbyTableClosed);
}

void CloseRequest()
{
    if (!FindLobbyWindow())
        return;
    if (g_MainForm && LoginPending(*g_MainForm->Winsock1)) {
        PostToLobby(kLobbyLoginPending);
    } else if (g_bInGame) {
        PostToLobby(kLobbyGameRunning);
    } else {
        LeaveForLobby();
        PostToLobby(kLobbyTableClosed);
    }
}

void ConnectRequest()
{
    g_bGameMode = true;
    MainForm *form = g_MainForm;
    if (!form)
        return;
    platform::Socket &sock = *form->Winsock1;
    switch (g_nProxyType) {
    case kProxyTypeDirect:
        ResetSocketBuffers();
        sock.SetRemoteHost(g_ServerAddr.Host);
        sock.SetRemotePort(g_ServerAddr.Port);
        if (sock.State() != platform::sckClosed)
            sock.Close();
        sock.Connect();
        form->TimerBong->start();
        g_TimerOn[kSlotLogin] = true;
        g_TimerTicks[kSlotLogin] = 0;
        break;
    case kProxyTypeSocks5:
        // Returns at once: a request held behind a way out may run inside the scheduler's tick,
        // which no handshake may hold. A way out during the handshake latches the start button
        // again.
        g_TimerOn[kSlotLogin] = false;
        ConnectViaProxy(sock);
        break;
    default:
        break;
    }
    if (!(form = g_MainForm))
        return;
    g_ButtonDown[2] = false;
    LoadGifResource(PictureId(g_ButtonRes, 4), QStringLiteral("GIF"), form->AnNiu[2]);
    form->ucTimeFrame->hide();
    form->Number->hide();
}

} // namespace

std::uint32_t TableWndProc(const platform::WindowMessage &m)
{
    platform::TraceLobby(platform::LobbyDirection::In, m.message, m.wParam, m.lParam);
    switch (m.message) {
    case kLobbyQuery:
        TraceWhatOutlivesTheTable(QStringLiteral("query"));
        Query();
        return 0;
    case kLobbyCloseRequest:
        RunLobbyRequest(QStringLiteral("lobby close request"), &CloseRequest);
        return 0;
    case kLobbyLeaveRequest:
        RunLobbyRequest(QStringLiteral("lobby leave request"), &LeaveForLobby);
        return 0;
    case kLobbyConnectRequest:
        TraceWhatOutlivesTheTable(QStringLiteral("connect"));
        RunLobbyRequest(QStringLiteral("lobby connect request"), &ConnectRequest);
        return 0;
    default:
        return g_lpPrevWndProc ? g_lpPrevWndProc(m) : 0;
    }
}

std::uint32_t TableWndProc(std::uint32_t msg, std::uint32_t wParam, std::uint32_t lParam)
{
    return TableWndProc(platform::WindowMessage{platform::FrameKind::Post, msg, wParam, lParam});
}
