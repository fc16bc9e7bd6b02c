/*
 * Builds and queues the local seat's claim answer, but only while the claim turn is open.
 * AnswerClaim checks ClaimTurnOpen, puts the claim buttons away, then sends the block that
 * MakeClaimBlock fills.
 */
#include "game/play/claim_answer.h"

#include "protocol/send.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/display/hand_leftovers.h"
#include "table/main_form.h"

namespace {

constexpr int kAnswerByte = 11;

} // namespace

InstructionBlock MakeClaimBlock(ClaimAnswer answer)
{
    InstructionBlock bid;
    bid[kInstrByte] = InstrBid;
    bid[kSeatByte] = g_Seats[0].SeatBit;
    bid[kAnswerByte] = answer;
    return bid;
}

bool ClaimTurnOpen()
{
    return g_bMustAct && g_bBidding && g_bLoggedIn;
}

bool AnswerClaim(ClaimAnswer answer)
{
    if (!ClaimTurnOpen())
        return false;
    if (MainForm *form = g_MainForm)
        PutClaimButtonsAway(*form);
    InstructionBlock bid = MakeClaimBlock(answer);
    SendInstruction(bid);
    return true;
}
