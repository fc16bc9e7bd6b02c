/*
 * Points the two g_ProtocolHooks callbacks at RestoreLobbyWindow and HandleProxyReply through
 * capture-free lambdas.
 */
#include "game/start/install_hooks.h"

#include "game/connection/proxy_handshake.h"
#include "game/lobby_link.h"
#include "protocol/protocol_hooks.h"

void InstallProtocolHooks()
{
    g_ProtocolHooks.RestoreLobbyWindow = [] { RestoreLobbyWindow(); };
    g_ProtocolHooks.HandleProxyReply = [] { HandleProxyReply(); };
}
