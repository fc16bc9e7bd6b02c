#include "game/connection/dispatcher.h"

#include "game/connection/dispatch_trace.h"
#include "game/connection/handler_guard.h"
#include "game/instruction_handlers.h"
#include "protocol/login_block.h"
#include "state/data.h"

#include <QString>

#include <cstdint>

namespace {

enum class Tag { Keep, LeaveAlone };

void DispatchBlock(InstructionBlock &msg, Tag tag)
{
    const HandlerScope scope;
    const DispatchTrace trace(msg);
    const std::uint8_t instr = msg.Instruction();
    if (tag == Tag::Keep)
        KeepReconnectTag(msg);
    switch (instr) {
    case InstrDeal:
        HandleDeal(msg);
        break;
    case InstrBidTurn:
        HandleBidTurn(msg);
        break;
    case InstrVexar:
        HandleVexar(msg);
        break;
    case InstrPlayReport:
        HandlePlayReport(msg);
        break;
    case InstrSeatResult:
        HandleSeatResult(msg);
        break;
    case InstrTableState:
        HandleTableState(msg);
        break;
    case InstrLoginReply:
        HandleLoginReply(msg);
        break;
    case InstrChat:
        ShowChatMessage(msg);
        break;
    case InstrPlayerInfo:
        HandlePlayerInfo(msg);
        break;
    case InstrPlayerLeft:
        HandlePlayerLeft(msg);
        break;
    case InstrNotice:
        HandleNotice(msg);
        break;
    case InstrPlayerReady:
        HandlePlayerReady(msg);
        break;
    case InstrReconnectReply:
        HandleReconnectReply(msg);
        break;
    default:
        break;
    }
}

void Dispatch(InstructionBlock &msg, Tag tag)
{
    // A dispatch asked for while a handler waits runs after it, on its own copy of the block:
    // msg is g_MsgIn, which the next block taken from the ring overwrites.
    if (HandlerRunning()) {
        RunOutsideHandlers(QStringLiteral("block %1").arg(msg.Instruction()),
                           [copy = msg, tag]() mutable { DispatchBlock(copy, tag); });
        return;
    }
    DispatchBlock(msg, tag);
}

} // namespace

void KeepReconnectTag(const InstructionBlock &msg)
{
    // The reconnection reply is the one block whose tag does not replace the kept one.
    if (msg.Instruction() == InstrReconnectReply)
        return;
    g_ReconnectTag[0] = msg[kReconnectTagByte];
    g_ReconnectTag[1] = msg[kReconnectTagByte + 1];
}

void HandleInstruction(InstructionBlock &msg)
{
    Dispatch(msg, Tag::Keep);
}

void HandleHeldInstruction(InstructionBlock &msg)
{
    Dispatch(msg, Tag::LeaveAlone);
}
