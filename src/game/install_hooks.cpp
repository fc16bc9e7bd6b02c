/*
 * Gives the protocol layer's hook table the game's lobby restore and proxy reply handler.
 */
#include "game/install_hooks.h"

#include "game/lobby_link.h"
#include "game/proxy_handshake.h"
#include "protocol/protocol_hooks.h"

void InstallProtocolHooks()
{
    g_ProtocolHooks.RestoreLobbyWindow = [] { RestoreLobbyWindow(); };
    g_ProtocolHooks.HandleProxyReply = [] { HandleProxyReply(); };
}
