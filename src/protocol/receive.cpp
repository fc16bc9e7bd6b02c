/*
 * Moves arriving bytes into the receive ring or the proxy reply buffer, as g_bGameMode chooses,
 * and hands whole 272-byte blocks of the ring out through g_MsgIn. Departure reports that arrive
 * while g_bHoldLeave is set wait in g_HeldLeave. Once the hold ends, they go out before any ring
 * block. Filling the ring or the buffer runs the lobby window hook and then ends the program.
 */
#include "protocol/receive.h"

#include "platform/end_program.h"
#include "platform/trace.h"
#include "protocol/instruction_block.h"
#include "protocol/protocol_hooks.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Brings any index, negative ones included, into 0..size-1: Wrap(-3, 10) is (-3 + 10) % 10 = 7.
std::int32_t Wrap(std::int32_t i, std::int32_t size)
{
    return (i % size + size) % size;
}

[[noreturn]] void EndOnOverflow(const char *reason, const QString &why)
{
    if (g_ProtocolHooks.RestoreLobbyWindow)
        g_ProtocolHooks.RestoreLobbyWindow();
    EndProgramOnFailure(EndStatus::Failure, reason, why);
}

void ReceiveIntoRing(const QByteArray &bytes)
{
    std::int32_t w = Wrap(g_nRecvWrite, kRingSize);
    const std::int32_t r = Wrap(g_nRecvRead, kRingSize);
    for (const char c : bytes) {
        g_RecvRing[static_cast<std::size_t>(w)] = static_cast<std::uint8_t>(c);
        w = (w + 1) % kRingSize;
        g_nRecvWrite = w;
        // The program ends as soon as the write index reaches the read index, so at most kRingSize
        // - 1 unhandled bytes ever wait.
        if (w == r)
            EndOnOverflow("receive ring overflow",
                          QStringLiteral("the table server sent more than the receive ring "
                                         "holds (%1 bytes not yet handled)")
                              .arg(kRingSize));
    }
    // A peer that sends more often than every 100 ms must not keep the receive slot from ever
    // reaching its period: only an arrival that finds the slot disarmed starts its count.
    if (!g_TimerOn[kSlotReceive]) {
        g_TimerOn[kSlotReceive] = true;
        g_TimerTicks[kSlotReceive] = 0;
    }
}

void ReceiveIntoProxyBuffer(const QByteArray &bytes)
{
    int w = Wrap(g_vProxyWrite, kProxyBufSize);
    const std::int32_t r = Wrap(g_nProxyRead, kProxyBufSize);
    for (const char c : bytes) {
        g_ProxyBuf[static_cast<std::size_t>(w)] = static_cast<std::uint8_t>(c);
        w = (w + 1) % kProxyBufSize;
        g_vProxyWrite = w;
        if (w == r)
            EndOnOverflow("proxy reply buffer overflow",
                          QStringLiteral("the SOCKS5 proxy sent more than its reply buffer "
                                         "holds (%1 bytes)")
                              .arg(kProxyBufSize));
    }
    // Runs once per arrival, not once per byte, after the whole arrival is stored.
    if (g_ProtocolHooks.HandleProxyReply)
        g_ProtocolHooks.HandleProxyReply();
}

} // namespace

void ReceiveArrival(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (g_bGameMode)
        ReceiveIntoRing(bytes);
    else
        ReceiveIntoProxyBuffer(bytes);
}

TakeResult TakeReceivedBlock()
{
    // Once the hold ends, held departures go first, each shifted down one place so their arrival
    // order is kept.
    if (!g_bHoldLeave && g_nHeldLeave > 0) {
        g_MsgIn = g_HeldLeave[0];
        std::copy(g_HeldLeave.begin() + 1, g_HeldLeave.begin() + g_nHeldLeave, g_HeldLeave.begin());
        --g_nHeldLeave;
        return TakeResult::Dispatch;
    }
    if (RingBytesHeld(g_nRecvRead, g_nRecvWrite) < kBlockSize)
        return TakeResult::None;
    const std::int32_t r = Wrap(g_nRecvRead, kRingSize);
    for (int i = 0; i < kBlockSize; ++i)
        g_MsgIn[i] = g_RecvRing[static_cast<std::size_t>((r + i) % kRingSize)];
    // Stored wrapped, so the read index stays within 0..kRingSize-1.
    g_nRecvRead = (r + kBlockSize) % kRingSize;

    // Only a departure report during a hold is kept back; every other block goes to the dispatcher
    // at once.
    if (g_MsgIn.Instruction() != InstrPlayerLeft || !g_bHoldLeave)
        return TakeResult::Dispatch;
    if (g_nHeldLeave < kHeldLeaveMax) {
        g_HeldLeave[static_cast<std::size_t>(g_nHeldLeave++)] = g_MsgIn;
        return TakeResult::Held;
    }
    platform::Trace("dropped",
                    {QStringLiteral("held departure"), QString::number(InstrPlayerLeft)});
    return TakeResult::Discarded;
}

bool ReceivedBlockWaiting()
{
    return RingBytesHeld(g_nRecvRead, g_nRecvWrite) >= kBlockSize ||
           (!g_bHoldLeave && g_nHeldLeave > 0);
}

int DropPartialReceivedBlock()
{
    // These are the held bytes beyond the last whole block: with 600 bytes held, 600 % 272 = 56
    // are taken back from the write index.
    const std::int32_t partial = RingBytesHeld(g_nRecvRead, g_nRecvWrite) % kBlockSize;
    g_nRecvWrite = Wrap(g_nRecvWrite - partial, kRingSize);
    return partial;
}
