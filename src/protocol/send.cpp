/*
 * Moves outgoing blocks through the send ring: SendInstruction adds any chat text, copies the
 * block in at the write index and arms timer slot 0. On each tick SendQueuedBlock copies one block
 * out at the read index to the socket, and disarms slot 0 once less than a whole block is queued.
 */
#include "protocol/send.h"

#include "platform/gbk_text.h"
#include "platform/trace.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int kChatTextByte = 16;
constexpr qsizetype kChatMaxChars = 100;

void WriteChatText(InstructionBlock &msg)
{
    // At most 100 characters of at most two GBK bytes each: never beyond byte 215.
    const std::string gbk = platform::ToGbk(g_sChatText.left(kChatMaxChars));
    auto out = std::copy(gbk.begin(), gbk.end(), msg.Bytes.begin() + kChatTextByte);
    // Zeroing to the end of the block keeps bytes from an earlier, longer text out of the new one.
    std::fill(out, msg.Bytes.end(), std::uint8_t{0});
    g_sChatText.clear();
}

} // namespace

SendResult SendInstruction(InstructionBlock &msg)
{
    if (msg.Instruction() == InstrChat) {
        if (g_sChatText.isEmpty())
            return SendResult::NoChatText;
        WriteChatText(msg);
    }

    SendResult result = SendResult::Queued;
    // A full ring would make write reach read and read as empty, losing every queued block:
    // keep those and drop the new one.
    if (RingBytesHeld(g_nSendRead, g_nSendWrite) + kBlockSize >= kRingSize) {
        platform::Trace("dropped",
                        {QStringLiteral("send ring full"), QString::number(msg.Instruction())});
        result = SendResult::RingFull;
    } else {
        std::int32_t w = (g_nSendWrite % kRingSize + kRingSize) % kRingSize;
        for (int i = 0; i < kBlockSize; ++i) {
            g_SendRing[static_cast<std::size_t>(w)] = msg[i];
            w = (w + 1) % kRingSize;
        }
        g_nSendWrite = w;
    }

    // Armed on RingFull too, so the blocks already queued keep draining.
    g_TimerOn[kSlotSend] = true;
    g_TimerTicks[kSlotSend] = 0;
    return result;
}

SendQueuedResult SendQueuedBlock(platform::SocketPort &socket)
{
    if (RingBytesHeld(g_nSendRead, g_nSendWrite) < kBlockSize) {
        g_TimerOn[kSlotSend] = false;
        return SendQueuedResult::Empty;
    }
    std::array<std::uint8_t, kBlockSize> block;
    std::int32_t r = (g_nSendRead % kRingSize + kRingSize) % kRingSize;
    for (auto &b : block) {
        b = g_SendRing[static_cast<std::size_t>(r)];
        r = (r + 1) % kRingSize;
    }
    // The read index moves before the socket is checked, so a block taken while disconnected is
    // consumed.
    g_nSendRead = r;
    if (socket.State() != platform::sckConnected)
        return SendQueuedResult::Dropped;
    socket.SendData(block.data(), block.size());
    return SendQueuedResult::Sent;
}
