#pragma once
// The connection's operations that the table window calls (the lobby link, the SOCKS5
// handshake, the scheduler and leaving the table). They are defined with the connection code.
#include "platform/window_link.h"

#include <cstdint>

namespace platform {
class Socket;
}

// Lobby link. Restoring and minimising end the program when the lobby's window has gone
// (unless the lobby caption is empty).
void PostToLobby(std::uint32_t msg);
void RestoreLobbyWindow();
void MinimizeLobbyWindow();
// The table window's window procedure: the lobby's requests, everything else to
// g_lpPrevWndProc (table/window_procedure.h).
std::uint32_t TableWndProc(const platform::WindowMessage &m);

// SOCKS5: connects sock to the proxy and runs the handshake; waits with the message loop
// running until the proxy's TCP connection stands (bounded).
void ConnectViaProxy(platform::Socket &sock);
// Reads the proxy's reply from g_ProxyBuf (installed in g_ProtocolHooks).
void HandleProxyReply();

// The scheduler: connects TimerBong and TimerKeepAlive to their handlers.
void WireProtocolTimers();

// Leaving the table, and the actions of the exit confirmation's and the notice window's buttons.
void SendLeaveTable();
void ClearTableAfterLeave();
void frmExit_pbCloseMe_Click();
void frmExit_pbCancel_Click();
void frmOtherExit_imgOK_Click();
void frmOtherExit_imgCancel_Click();
