#pragma once
// The receiving side: arriving bytes into the receive ring (or, during the SOCKS5 handshake,
// into the proxy reply buffer), and whole blocks out of the ring for the dispatcher.
#include <QByteArray>

// Arriving bytes go to the receive ring; False only while the SOCKS5 handshake runs (its
// replies go to g_ProxyBuf).
inline bool g_bGameMode = true;
// Departure reports (instruction 21) are not dispatched while the result is being collected.
inline bool g_bHoldLeave = false;

// The socket's data event hands every arrival here, in arrival order. In game mode the bytes go
// to g_RecvRing and slot 1 is armed; otherwise they go to g_ProxyBuf and the proxy reply
// handler runs once. A ring or buffer that fills up restores the lobby window and ends the
// program.
void ReceiveArrival(const QByteArray &bytes);

enum class TakeResult {
    None,      // no whole block waits
    Dispatch,  // g_MsgIn holds a block for HandleInstruction
    Held,      // a departure report taken while g_bHoldLeave is set; it waits in g_HeldLeave
    Discarded, // the same with g_HeldLeave full: the report was dropped
};

// Takes the next block into g_MsgIn: a held departure report first once the hold has ended,
// else the next whole block of the ring. The caller dispatches it only on Dispatch.
TakeResult TakeReceivedBlock();

// Whether TakeReceivedBlock has another block to take: a whole block in the ring, or a held
// departure report that may go now.
bool ReceivedBlockWaiting();

// Drops the bytes of an unfinished block at the end of the ring (a link that broke mid-block),
// keeping the whole blocks already received, so the next connection's stream starts on a block
// boundary. Returns the number of bytes dropped.
int DropPartialReceivedBlock();
