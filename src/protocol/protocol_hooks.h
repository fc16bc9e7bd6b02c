#pragma once
// Calls the rings make into parts of the client that are wired up at start-up: the lobby link
// and the SOCKS5 handshake. An empty hook is skipped; the fatal paths end the program either way.
#include <functional>

struct ProtocolHooks
{
    // Restores the lobby's window (the lobby link). Called just before the program ends on a
    // receive ring or proxy buffer overflow.
    std::function<void()> RestoreLobbyWindow;
    // Reads the proxy's reply from g_ProxyBuf (the SOCKS5 handshake). Called once per arrival
    // while g_bGameMode is False.
    std::function<void()> HandleProxyReply;
};

inline ProtocolHooks g_ProtocolHooks;
