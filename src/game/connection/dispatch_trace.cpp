/*
 * Traces, only when tracing is on, what a dispatched block left behind. The constructor runs
 * before the handler and notes the block's instruction and its two-byte reconnect tag. The
 * destructor runs after the handler returns and traces either the local hand or the result's
 * multiplier and bombs under that tag.
 */
#include "game/connection/dispatch_trace.h"

#include "platform/trace.h"
#include "platform/trace_events.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>

DispatchTrace::DispatchTrace(const InstructionBlock &block)
{
    if (!platform::TraceEnabled())
        return;
    instruction_ = block.Instruction();
    // The tag is little-endian: the byte at kReconnectTagByte is the low byte, so bytes 0x34 then
    // 0x12 give 0x1234.
    tag_ = block[kReconnectTagByte] | block[kReconnectTagByte + 1] << 8;
}

DispatchTrace::~DispatchTrace()
{
    if (!platform::TraceEnabled())
        return;
    switch (instruction_) {
    case InstrDeal:
    case InstrVexar:
    case InstrPlayReport: {
        QStringList values;
        const SeatRecord &local = g_Seats[0];
        // The clamp keeps the loop inside Cards; a negative CardCount traces an empty hand.
        const int count = std::clamp(local.CardCount, 0, int(local.Cards.size()));
        for (int i = 0; i < count; ++i)
            values << QString::number(local.Cards[std::size_t(i)].Value);
        platform::TraceHand(tag_, values);
        break;
    }
    case InstrSeatResult: {
        QStringList bombs;
        // g_Bombs[0] holds the bomb count and the bombs follow from index 1; clamping to size
        // minus one keeps index count in range.
        const int count = std::clamp(g_Bombs[0], 0, int(g_Bombs.size()) - 1);
        for (int i = 1; i <= count; ++i)
            bombs << QString::number(g_Bombs[std::size_t(i)]);
        platform::TraceResult(tag_, g_nMultiple, bombs);
        break;
    }
    default:
        break;
    }
}
