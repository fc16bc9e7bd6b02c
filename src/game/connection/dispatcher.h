#pragma once
// The dispatcher of the server's blocks: keeps the reconnect tag of every block but the
// reconnection reply, then runs the handler of the block's instruction number. Its only caller
// is the receive slot of the scheduler, which never calls it again before it has returned.
#include "protocol/instruction_block.h"

// msg is g_MsgIn. A number outside the thirteen the client knows changes nothing but the tag.
// Every handler runs inside a HandlerScope (game/connection/handler_guard.h); a dispatch asked for
// while one runs is deferred until it has returned.
void HandleInstruction(InstructionBlock &msg);

// The kept tag is that of the last block received. A departure report held while the result is
// shown is received before blocks that are dispatched ahead of it: its tag is kept when it is
// taken and held (KeepReconnectTag), and its later dispatch leaves the kept tag alone.
void KeepReconnectTag(const InstructionBlock &msg);
void HandleHeldInstruction(InstructionBlock &msg);
