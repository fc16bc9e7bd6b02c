#pragma once
// The handlers of the server's instructions, one per number; HandleInstruction runs them. Each
// gets the block just taken from the receive ring.
#include "protocol/instruction_block.h"

// The connection's replies (connection_replies.cpp).
void HandleLoginReply(InstructionBlock &msg);     // 18
void HandleReconnectReply(InstructionBlock &msg); // 29
void HandleNotice(InstructionBlock &msg);         // 22

// The game's instructions, each in its own file handler_<name>.cpp.
void HandleDeal(InstructionBlock &msg);        // 1
void HandleBidTurn(InstructionBlock &msg);     // 2
void HandleVexar(InstructionBlock &msg);       // 3
void HandlePlayReport(InstructionBlock &msg);  // 6
void HandleSeatResult(InstructionBlock &msg);  // 9
void HandleTableState(InstructionBlock &msg);  // 16
void ShowChatMessage(InstructionBlock &msg);   // 19
void HandlePlayerInfo(InstructionBlock &msg);  // 20
void HandlePlayerLeft(InstructionBlock &msg);  // 21
void HandlePlayerReady(InstructionBlock &msg); // 23
