#pragma once
// Wires the connection into the receive path at start-up: the lobby restore before a fatal
// overflow, and the SOCKS5 reply handler.

// Fills g_ProtocolHooks with RestoreLobbyWindow and HandleProxyReply.
void InstallProtocolHooks();
