/*
 * Tests the outgoing queue: SendInstruction copies a block into the send ring and arms the send
 * timer slot, and each SendQueuedBlock call takes one block off and hands it to a socket port. The
 * slot is disarmed only by the call that finds the ring empty. A chat block is queued only while
 * g_sChatText holds text, which is then written into the block as GBK and cleared. RecordingPort
 * keeps what each test sends, and its state decides whether a taken block is written or dropped.
 */
#include "protocol/send.h"
#include "protocol_test_support.h"

#include "platform/gbk_text.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A socket end whose state the test sets; it keeps what it was given.
class RecordingPort : public platform::SocketPort
{
public:
    // Starts connected, so a taken block is written unless a test changes the state.
    int state = platform::sckConnected;
    std::vector<InstructionBlock> sent;

    int State() const override { return state; }
    void SendData(const std::uint8_t *data, std::size_t size) override
    {
        // A fatal failure here returns from SendData before the block is recorded, so a wrong size
        // also shows up as a missing block.
        ASSERT_EQ(size, static_cast<std::size_t>(kBlockSize));
        InstructionBlock b;
        std::copy(data, data + size, b.Bytes.begin());
        sent.push_back(b);
    }
};

class Sending : public ProtocolStateTest
{
protected:
    static InstructionBlock ChatBlock()
    {
        InstructionBlock b;
        // Byte 15 keeps 0xEE after sending, which shows that the text area starts at byte 16.
        b.Bytes.fill(0xEE); // a sender's leftovers, to be cleared behind the text
        b[kInstrByte] = InstrChat;
        b[kSeatByte] = 2;
        return b;
    }

    // Queues one chat block and sends it through a fresh port. It returns an empty block if
    // nothing went out, so the caller's byte checks fail instead of indexing an empty vector.
    InstructionBlock SendChat(const QString &text)
    {
        g_sChatText = text;
        InstructionBlock b = ChatBlock();
        EXPECT_EQ(SendInstruction(b), SendResult::Queued);
        RecordingPort port;
        EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Sent);
        EXPECT_EQ(port.sent.size(), 1u);
        return port.sent.empty() ? InstructionBlock{} : port.sent[0];
    }
};

TEST_F(Sending, QueuingArmsTheSendSlotWithItsCountAtZero)
{
    // A nonzero count shows that queuing resets it rather than leaving it alone.
    g_TimerTicks[kSlotSend] = 3;
    InstructionBlock b = TestBlock(1, InstrKeepAlive);
    EXPECT_EQ(SendInstruction(b), SendResult::Queued);
    EXPECT_TRUE(g_TimerOn[kSlotSend]);
    EXPECT_EQ(g_TimerTicks[kSlotSend], 0);
    EXPECT_EQ(RingBytesHeld(g_nSendRead, g_nSendWrite), kBlockSize);
}

TEST_F(Sending, QueuedBlocksGoOutOneAtATimeInOrderAndThenTheSlotDisarms)
{
    const std::vector<InstructionBlock> blocks = {TestBlock(1, InstrBid), TestBlock(2, InstrPlay),
                                                  TestBlock(3, InstrReady)};
    for (InstructionBlock b : blocks)
        SendInstruction(b);
    RecordingPort port;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Sent);
        EXPECT_EQ(port.sent.size(), i + 1);
    }
    EXPECT_EQ(port.sent, blocks);
    // The slot stays armed after the last block goes out. Only the next call, which finds the ring
    // empty, disarms it.
    EXPECT_TRUE(g_TimerOn[kSlotSend]);
    EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Empty);
    EXPECT_FALSE(g_TimerOn[kSlotSend]);
    EXPECT_EQ(port.sent.size(), blocks.size());
}

TEST_F(Sending, ABlockTakenWhileTheLinkIsDownIsGoneWhenItComesBack)
{
    InstructionBlock first = TestBlock(1, InstrPlay);
    InstructionBlock second = TestBlock(2, InstrKeepAlive);
    SendInstruction(first);
    SendInstruction(second);
    RecordingPort port;
    port.state = platform::sckClosed;
    // A block taken while the port is not connected is consumed, not put back. Closed and
    // connecting each drop one, so nothing is left once connected.
    EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Dropped);
    port.state = platform::sckConnecting;
    EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Dropped);
    port.state = platform::sckConnected;
    EXPECT_EQ(SendQueuedBlock(port), SendQueuedResult::Empty);
    EXPECT_TRUE(port.sent.empty());
}

TEST_F(Sending, AChatBlockWithoutTextIsNotQueuedAndLeavesTheSlotAlone)
{
    // The preset count of 5 lets the test see that a refused chat block touches neither the slot
    // nor its count.
    g_TimerTicks[kSlotSend] = 5;
    InstructionBlock b = ChatBlock();
    const InstructionBlock before = b;
    EXPECT_EQ(SendInstruction(b), SendResult::NoChatText);
    EXPECT_FALSE(g_TimerOn[kSlotSend]);
    EXPECT_EQ(g_TimerTicks[kSlotSend], 5);
    EXPECT_EQ(RingBytesHeld(g_nSendRead, g_nSendWrite), 0);
    EXPECT_EQ(b, before);
}

TEST_F(Sending, ChatTextIsWrittenAsGbkFromByte16AndTheRestZeroed)
{
    const InstructionBlock out = SendChat(QString::fromUtf8("hi你好!"));
    // Two ASCII bytes, two double-byte characters and one ASCII byte make 7 bytes, so zeroes start
    // at byte 23.
    const std::vector<std::uint8_t> text = {'h', 'i', 0xC4, 0xE3, 0xBA, 0xC3, '!'};
    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(out[16 + static_cast<int>(i)], text[i]) << "byte " << 16 + i;
    for (int i = 16 + static_cast<int>(text.size()); i < kBlockSize; ++i)
        ASSERT_EQ(out[i], 0) << "byte " << i;
    EXPECT_EQ(out[kInstrByte], InstrChat);
    EXPECT_EQ(out[kSeatByte], 2);
    EXPECT_EQ(out[15], 0xEE) << "bytes before the text are the sender's";
    // Sending a chat block consumes the text, so a later chat block has none unless it is set
    // again.
    EXPECT_TRUE(g_sChatText.isEmpty());
    EXPECT_EQ(GbkText(out, 16, 215), QString::fromUtf8("hi你好!"));
}

TEST_F(Sending, ChatTextIsCutToItsFirst100Characters)
{
    QString text;
    // The first 100 characters are 50 ASCII and 50 double-byte, giving 150 bytes. The last pair
    // sits at bytes 164 and 165, and byte 166 is zero.
    for (int i = 0; i < 150; ++i)
        text += QChar(i % 2 ? u'牌' : u'a');
    const InstructionBlock out = SendChat(text);
    EXPECT_EQ(GbkText(out, 16, 215), text.left(100));
    EXPECT_EQ(out[16 + 148], 0xC5) << "50 ASCII and 50 double-byte characters";
    EXPECT_EQ(out[16 + 149], 0xC6);
    EXPECT_EQ(out[16 + 150], 0);

    // 100 double-byte characters fill bytes 16..215 exactly.
    const InstructionBlock full = SendChat(QString(120, u'你'));
    EXPECT_EQ(full[214], 0xC4);
    EXPECT_EQ(full[215], 0xE3);
    EXPECT_EQ(full[216], 0);
    EXPECT_EQ(GbkText(full, 16, 215), QString(100, u'你'));
}

TEST_F(Sending, OtherBlocksKeepTheirBytesAndLeaveTheChatText)
{
    // Text set before a non-chat block must survive so that a later chat block can still use it.
    g_sChatText = QStringLiteral("later");
    InstructionBlock b = TestBlock(4, InstrPlay);
    b[260] = 0; // the tag is what the sender left there
    b[261] = 0;
    const InstructionBlock before = b;
    SendInstruction(b);
    RecordingPort port;
    SendQueuedBlock(port);
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0], before);
    EXPECT_EQ(g_sChatText, QStringLiteral("later"));
}

TEST_F(Sending, AFullRingKeepsTheQueuedBlocksAndDropsTheNewOne)
{
    // Start part-way round so the queue wraps the ring's end.
    for (int i = 0; i < 50; ++i) {
        InstructionBlock b = TestBlock(i);
        SendInstruction(b);
    }
    RecordingPort port;
    for (int i = 0; i < 50; ++i)
        SendQueuedBlock(port);
    ASSERT_EQ(port.sent.size(), 50u);
    port.sent.clear();

    const int capacity = kRingSize / kBlockSize - 1; // 127: a full ring would read as empty
    std::vector<InstructionBlock> queued;
    for (int i = 0; i < capacity; ++i) {
        InstructionBlock b = TestBlock(100 + i, InstrPlay);
        ASSERT_EQ(SendInstruction(b), SendResult::Queued) << i;
        queued.push_back(b);
    }
    InstructionBlock extra = TestBlock(999, InstrKeepAlive);
    // Once full, both a plain block and a chat block with text are refused. The queued blocks and
    // the armed slot stay as they were.
    EXPECT_EQ(SendInstruction(extra), SendResult::RingFull);
    g_sChatText = QStringLiteral("x");
    InstructionBlock chat = ChatBlock();
    EXPECT_EQ(SendInstruction(chat), SendResult::RingFull);
    EXPECT_TRUE(g_TimerOn[kSlotSend]);

    // Drains until a call returns something other than Sent.
    while (SendQueuedBlock(port) == SendQueuedResult::Sent) {
    }
    EXPECT_EQ(port.sent, queued);

    InstructionBlock again = TestBlock(5);
    EXPECT_EQ(SendInstruction(again), SendResult::Queued) << "room again once sent";
}

} // namespace
