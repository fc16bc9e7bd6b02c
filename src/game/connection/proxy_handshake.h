#pragma once
// The SOCKS5 handshake on the table socket (connection mode 5): greeting, the user name and
// password when the proxy asks for them, and an IPv4 CONNECT to the table server. While it runs,
// arriving bytes go to g_ProxyBuf (g_bGameMode False); once the tunnel stands they go to the
// receive ring and the login block goes out through it.
//
// The handshake never waits: the connection to the proxy is started and each step runs when the
// socket says something (connected, data, closed, failed) or when the step's bound runs out, so
// nothing that starts or watches a handshake (the scheduler's tick, the reconnection's timer) is
// held by it. Every step is bounded: the proxy's TCP connection (g_nProxyConnectTimeoutMs) and
// each reply (g_nProxyReplyTimeoutMs). A refusal, a malformed reply, an expired bound or a proxy
// that closes mid-handshake shows the failure text of the step and closes the socket. Values
// that cannot be written into the requests (a port outside 1..65535, a user name or password of
// more than 255 bytes or with a double-byte character, a server address that is not four
// decimal parts) are refused the same way before anything is sent. The password goes into the
// authentication request and nowhere else.
#include <QString>

namespace platform {
class Socket;
}

inline const QString kProxyGreetingFailed = QStringLiteral("请求代理失败！");
inline const QString kProxyAuthFailed = QStringLiteral("代理服务器用户验证失败！");
inline const QString kProxyConnectFailed = QStringLiteral("通过代理连接主站失败！");
inline const QString kProxyTunnelUp = QStringLiteral("连接代理服务器成功！");

// Whose handshake it is. A failed step of a reconnection's handshake shows its text in the
// status line, not in a box: the reconnection goes on, and its give-up notice ends it.
enum class ProxyPurpose { Login, Reconnection };

// Empties the rings and starts connecting sock to g_ProxyAddr; returns at once. Once the
// proxy's connection stands the login is pending, the greeting goes out and the link watch is
// armed; a failure to connect (refused, or no connection within g_nProxyConnectTimeoutMs) fails
// the greeting and arms the link watch as well.
void ConnectViaProxy(platform::Socket &sock, ProxyPurpose purpose = ProxyPurpose::Login);

// The start-up's wait: with the message loop running, until the proxy's connection of the
// handshake just started stands (the greeting has just gone out) or has failed (within its
// bound), or the handshake was ended or replaced. Nothing that runs inside a tick or a timer's
// handler may call it.
void WaitForProxyConnection();

// Ends a running handshake silently: its bound stops, no step of it runs any more, the start-up's
// wait returns, arriving bytes go to the receive ring again and no login is pending. The caller
// closes the socket.
void EndProxyHandshake(platform::Socket &sock);

// A handshake is under way: its proxy connection is being made, or one of its requests awaits
// the proxy's reply (each within its bound).
bool ProxyHandshakeRunning();

// Sends the request of step 1, 3 or 5 and raises step by one; the reply is read from the start
// of the emptied g_ProxyBuf.
void SendProxyStep(int &step, platform::Socket &sock);

// Judges the proxy's reply in g_ProxyBuf once it has arrived whole (the receive path calls it
// once per arrival while g_bGameMode is False). Bytes after the connect reply are the server's
// first bytes and go to the receive ring.
void HandleProxyReply();

// Sets both indexes of g_ProxyBuf to 0.
void ResetProxyBuffer();
