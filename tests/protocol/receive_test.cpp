/*
 * Drives the receive path through ReceiveArrival and TakeReceivedBlock, using recognisable blocks
 * from the support header. Arrivals cut at any size must give the same whole blocks, blocks stay
 * whole across the ring's wrap, and a block is taken only once all 272 bytes have arrived. It also
 * covers arming the receive timer slot and holding player-left blocks while g_bHoldLeave is set.
 * Dropping a trailing partial block and the proxy-handshake path when g_bGameMode is false are
 * covered too. Each test starts from ProtocolStateTest's cleared globals, and some clear the rings
 * mid-test with ResetSocketBuffers.
 */
#include "protocol/instruction_block.h"
#include "protocol/protocol_hooks.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "protocol_test_support.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstddef>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct CutCase
{
    const char *name;
    std::vector<int> pieces; // sizes, repeated until the stream is used up
};
void PrintTo(const CutCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArrivalCuts : public ProtocolStateTest, public testing::WithParamInterface<CutCase>
{};

// Cycles through the piece sizes until the stream is used up, and mid clips the final piece to
// what remains. With drainedAsWeGo set, blocks are taken after every arrival so that taking and
// arriving interleave. With null, everything arrives first.
void FeedInPieces(const QByteArray &stream, const std::vector<int> &pieces,
                  std::vector<InstructionBlock> *drainedAsWeGo)
{
    qsizetype at = 0;
    for (std::size_t k = 0; at < stream.size(); ++k) {
        const qsizetype n = pieces[k % pieces.size()];
        ReceiveArrival(stream.mid(at, n));
        at += n;
        if (drainedAsWeGo) {
            const auto got = DrainDispatched();
            drainedAsWeGo->insert(drainedAsWeGo->end(), got.begin(), got.end());
        }
    }
}

// Three runs go over the same 25 blocks: one arrival, pieces then one drain, and pieces drained as
// they come. ResetSocketBuffers between runs makes each start from an empty ring.
TEST_P(ArrivalCuts, GiveTheSameBlocksAsOneArrival)
{
    const std::vector<InstructionBlock> sent = TestBlocks(25);
    const QByteArray stream = Stream(sent);

    ReceiveArrival(stream);
    const std::vector<InstructionBlock> whole = DrainDispatched();
    ASSERT_EQ(whole, sent);

    ResetSocketBuffers();
    FeedInPieces(stream, GetParam().pieces, nullptr);
    EXPECT_EQ(DrainDispatched(), sent) << "all pieces first, then taken";

    ResetSocketBuffers();
    std::vector<InstructionBlock> asWeGo;
    FeedInPieces(stream, GetParam().pieces, &asWeGo);
    EXPECT_EQ(asWeGo, sent) << "taken between the pieces";
    EXPECT_EQ(RingBytesHeld(g_nRecvRead, g_nRecvWrite), 0);
}

// The sizes 271, 272 and 273 fall one short of a block, on it and one past it, and 2720 is ten
// blocks.
INSTANTIATE_TEST_SUITE_P(Pieces, ArrivalCuts,
                         testing::Values(CutCase{"bytes", {1}}, CutCase{"short", {271}},
                                         CutCase{"exact", {272}}, CutCase{"long", {273}},
                                         CutCase{"ten_blocks", {2720}},
                                         CutCase{"mixed", {1, 271, 273, 2719, 5, 544}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProtocolStateTest, BlocksStayWholeAcrossTheRingsEnd)
{
    // 300 blocks (more than twice the ring) in arrivals that never line up with a block.
    const std::vector<InstructionBlock> sent = TestBlocks(300);
    const QByteArray stream = Stream(sent);
    std::vector<InstructionBlock> got;
    // The piece sizes 1917, 1359 and 99 are never multiples of 272. Taking blocks after each piece
    // keeps the ring from filling while the indexes wrap more than twice.
    FeedInPieces(stream, {7 * 272 + 13, 5 * 272 - 1, 99}, &got);
    EXPECT_EQ(got, sent);
}

TEST_F(ProtocolStateTest, AWholeBlockIsTakenOnlyOnceAllOfItHasArrived)
{
    const InstructionBlock b = TestBlock(3);
    const QByteArray s = Stream({b});
    ReceiveArrival(s.left(271));
    EXPECT_FALSE(ReceivedBlockWaiting());
    EXPECT_EQ(TakeReceivedBlock(), TakeResult::None);
    // The read index stays at 0 until the block's last byte arrives. Taking it then copies the
    // block into g_MsgIn and moves the index to 272.
    EXPECT_EQ(g_nRecvRead, 0);
    ReceiveArrival(s.mid(271));
    EXPECT_TRUE(ReceivedBlockWaiting());
    EXPECT_EQ(TakeReceivedBlock(), TakeResult::Dispatch);
    EXPECT_EQ(g_MsgIn, b);
    EXPECT_EQ(g_nRecvRead, 272);
    EXPECT_FALSE(ReceivedBlockWaiting());
}

TEST_F(ProtocolStateTest, AnArrivalArmsTheReceiveSlotButNeverRestartsItsCount)
{
    g_TimerTicks[kSlotReceive] = 7;
    ReceiveArrival(QByteArray(10, 'x'));
    EXPECT_TRUE(g_TimerOn[kSlotReceive]);
    // A slot that was off is armed with its count at 0, so the 7 is cleared. An arrival into a
    // slot already on keeps the count it has.
    EXPECT_EQ(g_TimerTicks[kSlotReceive], 0);

    // A tick has counted once; a peer sending every 50 ms must not hold the slot back at 0.
    g_TimerTicks[kSlotReceive] = 1;
    ReceiveArrival(QByteArray(10, 'y'));
    EXPECT_EQ(g_TimerTicks[kSlotReceive], 1);
    EXPECT_TRUE(g_TimerOn[kSlotReceive]);

    // Other slots are left alone.
    EXPECT_FALSE(g_TimerOn[kSlotSend]);
}

class HoldOfDepartures : public ProtocolStateTest
{
protected:
    // Takes until TakeReceivedBlock reports None and records every result. Only Dispatch results
    // copy g_MsgIn into dispatched, so Held and Discarded blocks are used up without being handed
    // out.
    std::vector<TakeResult> TakeAll(std::vector<InstructionBlock> *dispatched)
    {
        std::vector<TakeResult> results;
        for (TakeResult r; (r = TakeReceivedBlock()) != TakeResult::None;) {
            results.push_back(r);
            if (r == TakeResult::Dispatch)
                dispatched->push_back(g_MsgIn);
        }
        return results;
    }
};

TEST_F(HoldOfDepartures, ResultBlocksBehindAHeldDepartureStillGoAndTheDepartureFollows)
{
    const InstructionBlock r1 = TestBlock(1, InstrSeatResult);
    const InstructionBlock leaveA = TestBlock(2, InstrPlayerLeft);
    const InstructionBlock r2 = TestBlock(3, InstrSeatResult);
    const InstructionBlock leaveB = TestBlock(4, InstrPlayerLeft);
    const InstructionBlock r3 = TestBlock(5, InstrSeatResult);
    const InstructionBlock r4 = TestBlock(6, InstrSeatResult);
    const InstructionBlock later = TestBlock(7, InstrPlayerInfo);

    ReceiveArrival(Stream({r1, leaveA, r2, leaveB, r3}));
    g_bHoldLeave = true; // set by the first result block

    std::vector<InstructionBlock> dispatched;
    // With the hold on, each departure comes out Held and the result blocks behind it still
    // dispatch in arrival order.
    EXPECT_EQ(TakeAll(&dispatched),
              (std::vector<TakeResult>{TakeResult::Dispatch, TakeResult::Held, TakeResult::Dispatch,
                                       TakeResult::Held, TakeResult::Dispatch}));
    EXPECT_EQ(dispatched, (std::vector<InstructionBlock>{r1, r2, r3}));
    EXPECT_FALSE(ReceivedBlockWaiting()) << "a held departure may not go yet";

    ReceiveArrival(Stream({r4, later}));
    ASSERT_EQ(TakeReceivedBlock(), TakeResult::Dispatch);
    EXPECT_EQ(g_MsgIn, r4);
    g_bHoldLeave = false; // the fourth result has been shown

    // The held departures go first, in arrival order, then what came after them.
    dispatched.clear();
    EXPECT_TRUE(ReceivedBlockWaiting());
    TakeAll(&dispatched);
    // Once the hold ends, the stored departures go in arrival order before the block that came
    // after them.
    EXPECT_EQ(dispatched, (std::vector<InstructionBlock>{leaveA, leaveB, later}));
    EXPECT_FALSE(ReceivedBlockWaiting());
}

TEST_F(HoldOfDepartures, HeldDepartureGoesWhenTheHoldEndsWithNothingElseInTheRing)
{
    const InstructionBlock leave = TestBlock(9, InstrPlayerLeft);
    g_bHoldLeave = true;
    ReceiveArrival(Stream({leave}));
    // A held departure with nothing behind it leaves the ring with nothing to take. Clearing the
    // hold makes ReceivedBlockWaiting true again.
    EXPECT_EQ(TakeReceivedBlock(), TakeResult::Held);
    EXPECT_EQ(TakeReceivedBlock(), TakeResult::None);
    g_bHoldLeave = false;
    EXPECT_TRUE(ReceivedBlockWaiting());
    EXPECT_EQ(TakeReceivedBlock(), TakeResult::Dispatch);
    EXPECT_EQ(g_MsgIn, leave);
    EXPECT_EQ(TakeReceivedBlock(), TakeResult::None);
}

TEST_F(HoldOfDepartures, DeparturesWithoutTheHoldGoAtOnce)
{
    const InstructionBlock leave = TestBlock(9, InstrPlayerLeft);
    ReceiveArrival(Stream({leave}));
    EXPECT_EQ(TakeReceivedBlock(), TakeResult::Dispatch);
    EXPECT_EQ(g_MsgIn, leave);
}

// The store keeps the first kHeldLeaveMax departures. Further ones come out Discarded while the
// result block still dispatches, and after the hold only the kept departures go, in order.
TEST_F(HoldOfDepartures, TheStoreIsBoundedAndKeepsTheFirstReports)
{
    std::vector<InstructionBlock> leaves;
    for (int i = 0; i < kHeldLeaveMax + 2; ++i)
        leaves.push_back(TestBlock(i, InstrPlayerLeft));
    const InstructionBlock result = TestBlock(50, InstrSeatResult);
    std::vector<InstructionBlock> all = leaves;
    all.push_back(result);
    g_bHoldLeave = true;
    ReceiveArrival(Stream(all));

    std::vector<InstructionBlock> dispatched;
    const std::vector<TakeResult> results = TakeAll(&dispatched);
    ASSERT_EQ(results.size(), all.size());
    for (int i = 0; i < kHeldLeaveMax; ++i)
        EXPECT_EQ(results[static_cast<std::size_t>(i)], TakeResult::Held) << i;
    EXPECT_EQ(results[kHeldLeaveMax], TakeResult::Discarded);
    EXPECT_EQ(results[kHeldLeaveMax + 1], TakeResult::Discarded);
    EXPECT_EQ(dispatched, std::vector<InstructionBlock>{result}) << "the stream goes on";

    g_bHoldLeave = false;
    dispatched.clear();
    TakeAll(&dispatched);
    EXPECT_EQ(dispatched,
              std::vector<InstructionBlock>(leaves.begin(), leaves.begin() + kHeldLeaveMax));
}

TEST_F(HoldOfDepartures, EmptyingTheRingsDropsHeldDepartures)
{
    g_bHoldLeave = true;
    ReceiveArrival(Stream({TestBlock(1, InstrPlayerLeft)}));
    ASSERT_EQ(TakeReceivedBlock(), TakeResult::Held);
    // ResetSocketBuffers also empties the store of held departures, so nothing is left to go once
    // the hold ends.
    ResetSocketBuffers();
    g_bHoldLeave = false;
    EXPECT_FALSE(ReceivedBlockWaiting());
    EXPECT_EQ(TakeReceivedBlock(), TakeResult::None);
}

TEST_F(ProtocolStateTest, DroppingAPartialBlockKeepsWholeBlocksAndRealignsTheStream)
{
    const std::vector<InstructionBlock> before = TestBlocks(2);
    ReceiveArrival(Stream(before));
    EXPECT_EQ(DropPartialReceivedBlock(), 0) << "nothing partial yet";
    ReceiveArrival(Stream({TestBlock(99)}).left(100)); // the link broke mid-block
    // The return value is the count of bytes after the last whole block, 0 when the write index
    // sits on a block boundary. Dropping them realigns the next stream on block starts.
    EXPECT_EQ(DropPartialReceivedBlock(), 100);

    const std::vector<InstructionBlock> after = TestBlocks(3, 10);
    ReceiveArrival(Stream(after)); // the new connection's stream
    std::vector<InstructionBlock> expected = before;
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(DrainDispatched(), expected);
}

TEST_F(ProtocolStateTest, DroppingAPartialBlockThatWrappedTheRingsEnd)
{
    // Move both indexes to the last block of the ring.
    ReceiveArrival(Stream(TestBlocks(127)));
    ASSERT_EQ(DrainDispatched().size(), 127u);
    // 127 blocks of 272 put the read index at the start of the ring's last block. The whole block
    // then fills that slot exactly, so the 100 partial bytes wrap to 0 to 99, and the drop returns
    // the write index to 0.
    ASSERT_EQ(g_nRecvRead, kRingSize - kBlockSize);

    const InstructionBlock whole = TestBlock(5);
    ReceiveArrival(Stream({whole}) + Stream({TestBlock(6)}).left(100));
    ASSERT_EQ(g_nRecvWrite, 100);
    EXPECT_EQ(DropPartialReceivedBlock(), 100);
    EXPECT_EQ(g_nRecvWrite, 0);
    const InstructionBlock next = TestBlock(7);
    ReceiveArrival(Stream({next}));
    EXPECT_EQ(DrainDispatched(), (std::vector<InstructionBlock>{whole, next}));
}

// With g_bGameMode false, bytes are appended to g_ProxyBuf at g_vProxyWrite and the handler runs
// once per arrival. 2 + 3 bytes put the write index at 5 and the 7 at index 4. The ring and the
// receive slot stay untouched.
TEST_F(ProtocolStateTest, DuringTheHandshakeBytesGoToTheProxyBufferAndItsHandler)
{
    int calls = 0;
    QByteArray seen;
    g_ProtocolHooks.HandleProxyReply = [&] {
        ++calls;
        seen = QByteArray(reinterpret_cast<const char *>(g_ProxyBuf.data()), g_vProxyWrite);
    };
    g_bGameMode = false;
    ReceiveArrival(QByteArray("\x05\x02", 2));
    EXPECT_EQ(calls, 1) << "once per arrival, not per byte";
    EXPECT_EQ(seen, QByteArray("\x05\x02", 2));
    ReceiveArrival(QByteArray("\x01\x00\x07", 3));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(g_vProxyWrite, 5);
    EXPECT_EQ(g_ProxyBuf[4], 7);

    EXPECT_EQ(RingBytesHeld(g_nRecvRead, g_nRecvWrite), 0);
    EXPECT_FALSE(g_TimerOn[kSlotReceive]);

    g_ProtocolHooks.HandleProxyReply = nullptr; // not yet installed: the bytes are kept
    ReceiveArrival(QByteArray("ab"));
    EXPECT_EQ(g_vProxyWrite, 7);

    g_bGameMode = true;
    // Back in game mode the 272 bytes go to the ring as a block, and the proxy handler is not
    // called.
    ReceiveArrival(QByteArray(272, 'z'));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ReceivedBlockWaiting());
}

} // namespace
