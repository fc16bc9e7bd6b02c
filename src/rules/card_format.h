#pragma once
// Whether a suit, a rank or a whole card value from the wire lies inside the card format, so
// that it may select a face picture and stand in a hand. A value outside it has no face and no
// place in the rules; a block that carries one is not used.
#include "rules/card_fields.h"
#include "rules/cards.h"

// One suit bit: 1 diamonds, 2 clubs, 4 hearts, 8 spades.
constexpr bool IsSuitBit(int suitBit)
{
    return suitBit == 1 || suitBit == 2 || suitBit == 4 || suitBit == 8;
}

// A printed rank 3..15 (3 to 2) or, when jokers are allowed, 16.
constexpr bool IsPrintedRank(int rank, bool jokerAllowed)
{
    return rank >= kRankLowest && (rank <= kRankTwo || (jokerAllowed && rank == kRankJoker));
}

// One suit bit, a rank 3..16 and a CardId 0..127. The represented rank and the wild flag are
// the server's marks and are not judged here.
constexpr bool IsCardInFormat(CardValue v)
{
    return IsSuitBit(CardSuitBit(v)) && IsPrintedRank(CardRank(v), true) && CardId(v) <= 127;
}
