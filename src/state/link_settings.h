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
