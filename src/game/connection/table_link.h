#pragma once
// Whether the table link stands: the socket is connected and this connection has carried the
// login or reconnect block (through a proxy, that block goes out only once the tunnel is up).
// Until then the socket may carry a SOCKS5 handshake, or a new connection that the server has
// not yet seen a login on; queued blocks and the leave block must not reach it.
namespace platform {
class Socket;
}

// The login or reconnect block has just been written on sock's current connection.
void NoteLoginSent(const platform::Socket &sock);

// sock is connected and its current connection carried the login or reconnect block.
bool TableLinkUp(const platform::Socket &sock);

// The lobby's "login pending", read off the link itself: g_bLoginPending (no reply since the
// login went out) counts only while the connection that carries the login is open, that is
// the table link or, through a proxy, the handshake that leads to it. A link lost before the
// reply leaves nothing pending, whatever ended it.
bool LoginPending(const platform::Socket &sock);

// Slot 0's send: one queued block, written only while the table link stands; a block whose turn
// comes before that is dropped as one whose turn comes while the link is down.
void SendQueuedBlockOnTableLink(platform::Socket &sock);
