#pragma once
// Helpers for the ring tests: a clean protocol state per test and recognisable blocks.
#include "protocol/instruction_block.h"
#include "protocol/protocol_hooks.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "state/data.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

// gtest prints a block as its instruction and a few bytes, not 272 numbers.
inline void PrintTo(const InstructionBlock &b, std::ostream *os)
{
    *os << "block(instr " << int(b[3]) << ", tag " << int(b[20]) << '/' << int(b[21]) << ')';
}

// A block whose bytes all depend on n, so a shifted or mixed-up block is noticed.
inline InstructionBlock TestBlock(int n, std::uint8_t instr = InstrPlayReport)
{
    InstructionBlock b;
    for (int i = 0; i < kBlockSize; ++i)
        b[i] = static_cast<std::uint8_t>(n * 31 + i * 7 + 1);
    b[kInstrByte] = instr;
    b[20] = static_cast<std::uint8_t>(n);
    b[21] = static_cast<std::uint8_t>(n >> 8);
    return b;
}

inline std::vector<InstructionBlock> TestBlocks(int count, int first = 0)
{
    std::vector<InstructionBlock> v;
    for (int i = 0; i < count; ++i)
        v.push_back(TestBlock(first + i));
    return v;
}

inline QByteArray Stream(const std::vector<InstructionBlock> &blocks)
{
    QByteArray s;
    for (const InstructionBlock &b : blocks)
        s.append(reinterpret_cast<const char *>(b.data()), kBlockSize);
    return s;
}

// Takes every waiting block; returns those handed out for dispatch.
inline std::vector<InstructionBlock> DrainDispatched()
{
    std::vector<InstructionBlock> out;
    while (ReceivedBlockWaiting()) {
        const TakeResult r = TakeReceivedBlock();
        if (r == TakeResult::Dispatch)
            out.push_back(g_MsgIn);
        else if (r == TakeResult::None)
            break;
    }
    return out;
}

class ProtocolStateTest : public testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear()
    {
        ResetSocketBuffers();
        g_bGameMode = true;
        g_bHoldLeave = false;
        g_TimerOn.fill(false);
        g_TimerTicks.fill(0);
        g_ProtocolHooks = {};
        g_sChatText.clear();
        g_vProxyWrite = 0;
        g_nProxyRead = 0;
        g_MsgIn = {};
    }
};
