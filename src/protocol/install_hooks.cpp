/*
 * Points both protocol hooks at their handlers, so the overflow and proxy-reply paths reach them.
 */
#include "protocol/install_hooks.h"

#include "protocol/lobby_link.h"
#include "protocol/protocol_hooks.h"
#include "protocol/proxy_handshake.h"

void InstallProtocolHooks()
{
    g_ProtocolHooks.RestoreLobbyWindow = [] { RestoreLobbyWindow(); };
    g_ProtocolHooks.HandleProxyReply = [] { HandleProxyReply(); };
}
