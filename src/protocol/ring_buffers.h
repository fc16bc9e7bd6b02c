#pragma once
// The rings between the socket and the rest of the client, and the proxy's reply buffer. Fixed
// arrays for the whole run. A ring holds (write - read + size) mod size bytes; both rings are
// exactly 128 blocks long and their read indexes move by whole blocks from 0, so a block never
// wraps.
#include "protocol/instruction_block.h"

#include <QString>

#include <array>
#include <cstdint>

inline constexpr std::int32_t kRingSize = 0x8800; // 34,816 bytes = 128 blocks
inline constexpr int kProxyBufSize = 1024;
static_assert(kRingSize % kBlockSize == 0);

inline std::array<std::uint8_t, kRingSize> g_RecvRing{};
inline std::int32_t g_nRecvRead = 0;
inline std::int32_t g_nRecvWrite = 0;

inline std::array<std::uint8_t, kRingSize> g_SendRing{};
inline std::int32_t g_nSendRead = 0;
inline std::int32_t g_nSendWrite = 0;

// The block just taken from the receive ring; the dispatcher and its handlers read it.
inline InstructionBlock g_MsgIn{};

// The proxy's replies during the SOCKS5 handshake; both indexes go back to 0 before every request.
inline std::array<std::uint8_t, kProxyBufSize> g_ProxyBuf{};
inline int g_vProxyWrite = 0;
inline std::int32_t g_nProxyRead = 0;

// The text of the next chat block; its senders set it, SendInstruction encodes and clears it.
inline QString g_sChatText;

// Departure reports taken while g_bHoldLeave is set wait here, in arrival order, so the blocks
// behind them (the rest of the result) still reach the dispatcher. Bounded: there are only three
// other seats, so more than this during one result is not a report the table could act on.
inline constexpr int kHeldLeaveMax = 8;
inline std::array<InstructionBlock, kHeldLeaveMax> g_HeldLeave{};
inline int g_nHeldLeave = 0;

// Bytes held in a ring.
inline std::int32_t RingBytesHeld(std::int32_t read, std::int32_t write)
{
    return ((write - read) % kRingSize + kRingSize) % kRingSize;
}

// Empties both rings: the four indexes go to 0, and held departure reports are dropped with the
// rest of what was unread. For a new connection and for leaving the table.
void ResetSocketBuffers();
