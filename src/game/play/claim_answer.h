#pragma once
// The local player's answer to a claim turn (client instruction 2): from the claim buttons and
// from the claim countdown when it runs out on the local turn.
#include "protocol/instruction_block.h"

#include <cstdint>

class MainForm;

// Byte 11 of the answer.
enum ClaimAnswer : std::uint8_t {
    ClaimDecline = 1,
    ClaimTake = 2,
};

// The answer block: instruction 2, the local seat bit in byte 6, the answer in byte 11.
InstructionBlock MakeClaimBlock(ClaimAnswer answer);

// The local seat's claim turn is open: the server asked it (g_bMustAct), its countdown still
// runs (g_bBidding) and the link is up (g_bLoggedIn).
bool ClaimTurnOpen();

// While the claim turn is open, puts the claim buttons away and queues the answer; otherwise
// nothing happens, so no answer leaves out of turn. True when the answer was queued.
bool AnswerClaim(ClaimAnswer answer);
