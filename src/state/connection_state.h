#pragma once
// Module-level state of the connection beside the shared game state (state/data.h): the
// SOCKS5 handshake, the reconnection and the pages the login reply names.
#include <QString>

// The handshake step: 1 greeting, 3 authentication, 5 connect request; a request raises it by
// one (2, 4, 6) while its reply is awaited.
inline int g_nProxyStep = 0;
// A proxy connection has started; the greeting goes out only while it is set.
inline bool g_bProxyStart = false;

// Attempts made since the reconnection worker was loaded, and the seconds of its start delay.
inline int g_nReconnectTries = 0;
inline int g_nReconnectSecs = 0;

// The page the first web pane shows (from the login reply), and the page the second pane shows
// during the seat-change display (the same name with ".gamead").
inline QString g_sPageName;
inline QString g_sAdPage;
