#pragma once
// The sending side: senders queue whole blocks in the send ring; the scheduler sends one per
// tick. The login, reconnect and leave blocks and the SOCKS5 requests bypass the ring.
#include "platform/socket_port.h"
#include "protocol/instruction_block.h"

enum class SendResult {
    Queued,
    NoChatText, // a chat block without text is never queued
    RingFull,   // the ring already holds 127 blocks; the new one is dropped, the queued ones kept
};

// Queues msg and arms slot 0. A chat block (instruction 19) first gets g_sChatText written into
// it from byte 16 as GBK bytes (its first 100 characters, the rest of the block up to byte 271
// zeroed), and g_sChatText is cleared. The result is for tracing and tests; senders ignore it.
SendResult SendInstruction(InstructionBlock &msg);

enum class SendQueuedResult {
    Empty,   // no whole block queued: slot 0 is disarmed
    Sent,    // one block written to the socket
    Dropped, // one block taken while the socket was not connected; it is gone
};

// Takes the next queued block from the send ring and writes it to the socket when it is
// connected (State 7); a block taken while it is not is dropped, not sent later.
SendQueuedResult SendQueuedBlock(platform::SocketPort &socket);
