// Feeds arbitrary bytes through the receive path, cut into arbitrary arrivals, and checks that
// the blocks taken are the same as from one arrival, also with the hold of departure reports
// switching on and off; every whole block then goes through the field decoders.
//
// Input: the last byte is the ring position to start at, the four before it seed the cuts, the
// hold switches and the field bounds; the rest is the stream.
#include "protocol/instruction_block.h"
#include "protocol/protocol_hooks.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Below the ring's size, so one arrival of all of it never overflows.
constexpr std::size_t kMaxStream = 64 * kBlockSize;

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "receive fuzzer: %s\n", what);
    std::abort();
}

void Check(bool ok, const char *what)
{
    if (!ok)
        Fail(what);
}

// Empties the ring with its indexes at block start (0..127), so the stream may run over the
// ring's end.
void Reset(int start)
{
    ResetSocketBuffers();
    g_nRecvRead = g_nRecvWrite = start * kBlockSize;
    g_bGameMode = true;
    g_bHoldLeave = false;
    g_TimerOn.fill(false);
    g_TimerTicks.fill(0);
}

std::vector<InstructionBlock> TakeAll()
{
    std::vector<InstructionBlock> out;
    for (TakeResult r; (r = TakeReceivedBlock()) != TakeResult::None;) {
        Check(r == TakeResult::Dispatch, "a block held without the hold");
        out.push_back(g_MsgIn);
    }
    Check(!ReceivedBlockWaiting(), "a block waits after the last take");
    return out;
}

QByteArray Piece(const std::vector<std::uint8_t> &stream, std::size_t at, std::size_t n)
{
    return QByteArray(reinterpret_cast<const char *>(stream.data() + at),
                      static_cast<qsizetype>(n));
}

// Cuts, switches and bounds, drawn from a seed of the input.
class Choices
{
public:
    explicit Choices(std::uint32_t seed) : rng_(seed) {}
    template<typename T> T ConsumeIntegralInRange(T lo, T hi)
    {
        return std::uniform_int_distribution<T>(lo, hi)(rng_);
    }
    bool ConsumeBool() { return rng_() & 1; }

private:
    std::mt19937 rng_;
};

void DecodeFields(const InstructionBlock &b, Choices &fdp)
{
    for (int k = 0; k < 4; ++k) {
        const int first = fdp.ConsumeIntegralInRange<int>(-4, kBlockSize + 4);
        const int last = fdp.ConsumeIntegralInRange<int>(-4, kBlockSize + 4);
        const int span = std::max(0, std::min(last, kBlockSize - 1) - std::max(first, 0) + 1);
        const QString single = SingleByteText(b, first, last);
        const QString gbk = GbkText(b, first, last);
        Check(single.size() <= span, "SingleByteText longer than its field");
        Check(gbk.size() <= span, "GbkText longer than its field");
        Check(!single.contains(QChar(0)) && !gbk.contains(QChar(0)), "a 0 byte inside a text");

        const int offset = fdp.ConsumeIntegralInRange<int>(-4, kBlockSize + 4);
        std::uint32_t le = 0;
        std::uint32_t be = 0;
        double le64 = 0;
        for (int i = 0; i < 8; ++i) {
            const int at = offset + i;
            const std::uint32_t byte = at >= 0 && at < kBlockSize ? b[at] : 0u;
            if (i < 4) {
                le |= byte << (8 * i);
                be = be << 8 | byte;
            }
        }
        for (int i = 7; i >= 0; --i) {
            const int at = offset + i;
            le64 = le64 * 256 + (at >= 0 && at < kBlockSize ? b[at] : 0);
        }
        Check(ReadLE32(b, offset) == static_cast<std::int32_t>(le), "LE32");
        Check(ReadBE32(b, offset) == static_cast<std::int32_t>(be), "BE32");
        Check(ReadLE64(b, offset) == le64, "LE64");

        InstructionBlock w = b;
        WriteLE32(w, offset, ReadLE32(b, offset));
        Check(w == b, "LE32 written back changes the block");
    }
    (void)ReadStake(b);
    (void)ThreadNo(b);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // An overflow here is a fault of the receive path, not a program end to take quietly.
    g_ProtocolHooks.RestoreLobbyWindow = [] { Fail("ring overflow"); };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int start = input.ConsumeIntegralInRange<int>(0, kRingSize / kBlockSize - 1);
    // The choices come from a generator so that a long stream never runs them dry.
    Choices fdp(input.ConsumeIntegral<std::uint32_t>());
    const std::vector<std::uint8_t> stream = input.ConsumeBytes<std::uint8_t>(kMaxStream);
    const std::size_t whole = stream.size() / kBlockSize;

    // One arrival: the blocks are the stream cut every 272 bytes.
    Reset(start);
    ReceiveArrival(Piece(stream, 0, stream.size()));
    const std::vector<InstructionBlock> expected = TakeAll();
    Check(expected.size() == whole, "block count of one arrival");
    for (std::size_t i = 0; i < whole; ++i)
        Check(std::memcmp(expected[i].data(), stream.data() + i * kBlockSize, kBlockSize) == 0,
              "block bytes of one arrival");

    // Arrivals cut anywhere, taken now and then: the same blocks.
    Reset(start);
    std::vector<InstructionBlock> cut;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = std::min(
            stream.size() - at, fdp.ConsumeIntegralInRange<std::size_t>(1, 3 * kBlockSize + 2));
        ReceiveArrival(Piece(stream, at, n));
        at += n;
        if (fdp.ConsumeBool()) {
            const auto got = TakeAll();
            cut.insert(cut.end(), got.begin(), got.end());
        }
    }
    const auto rest = TakeAll();
    cut.insert(cut.end(), rest.begin(), rest.end());
    Check(cut == expected, "cut arrivals give other blocks than one arrival");
    Check(DropPartialReceivedBlock() == static_cast<int>(stream.size() % kBlockSize),
          "partial block size");
    Check(RingBytesHeld(g_nRecvRead, g_nRecvWrite) == 0, "ring not empty after the drop");

    // The hold switching on and off: departures never go while it is set, the other blocks keep
    // their order, and the departures follow in theirs.
    Reset(start);
    std::vector<InstructionBlock> others;
    std::vector<InstructionBlock> departures;
    int discarded = 0;
    auto take = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const TakeResult r = TakeReceivedBlock();
            if (r == TakeResult::None)
                break;
            if (r == TakeResult::Discarded)
                ++discarded;
            if (r != TakeResult::Dispatch)
                continue;
            if (g_MsgIn.Instruction() == InstrPlayerLeft) {
                Check(!g_bHoldLeave, "a departure dispatched during the hold");
                departures.push_back(g_MsgIn);
            } else {
                others.push_back(g_MsgIn);
            }
        }
    };
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = std::min(stream.size() - at,
                                       fdp.ConsumeIntegralInRange<std::size_t>(1, 2 * kBlockSize));
        ReceiveArrival(Piece(stream, at, n));
        at += n;
        if (fdp.ConsumeBool())
            g_bHoldLeave = !g_bHoldLeave;
        take(fdp.ConsumeIntegralInRange<int>(0, 3));
    }
    take(static_cast<int>(whole) + kHeldLeaveMax);
    g_bHoldLeave = false;
    take(static_cast<int>(whole) + kHeldLeaveMax);
    Check(!ReceivedBlockWaiting(), "blocks left after the hold ended");

    std::vector<InstructionBlock> expectedOthers;
    std::vector<InstructionBlock> expectedDepartures;
    for (const InstructionBlock &b : expected)
        (b.Instruction() == InstrPlayerLeft ? expectedDepartures : expectedOthers).push_back(b);
    Check(others == expectedOthers, "blocks lost or reordered by the hold");
    Check(departures.size() + static_cast<std::size_t>(discarded) == expectedDepartures.size(),
          "departures lost by the hold");
    // Only the ones that found the store full are missing; the rest keep their order.
    auto it = expectedDepartures.begin();
    for (const InstructionBlock &d : departures) {
        it = std::find(it, expectedDepartures.end(), d);
        Check(it != expectedDepartures.end(), "departures reordered by the hold");
        ++it;
    }

    for (const InstructionBlock &b : expected)
        DecodeFields(b, fdp);
    return 0;
}
