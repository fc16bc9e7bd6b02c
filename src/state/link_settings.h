#pragma once
// Settings of the connection with their defaults. Nothing of them comes from the server or the
// lobby; tests may change them.
#include <QString>

// The operator's web address in the welcome line of an accepted login.
inline QString g_sOperatorAddress = QStringLiteral("www.morvask.net");

// Bounds of the SOCKS5 handshake: the proxy's TCP connection, and each of its replies. On
// expiry the handshake fails as a refusal at that step does.
inline int g_nProxyConnectTimeoutMs = 10000;
inline int g_nProxyReplyTimeoutMs = 10000;

// How long leaving the table waits for the socket to report closed.
inline int g_nSocketCloseWaitMs = 2000;

// The host of the operator's game information page (the bottom bar's web button), optionally
// with "http://" or "https://" in front and a port after it. The environment variable
// MORVASK_GAMEINFO_HOST overrides it.
inline QString g_sGameInfoHost = QStringLiteral("www.morvask.net");
