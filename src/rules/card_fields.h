#pragma once
// Field readers of a CardValue. The value is read as the four bytes the server sent, bit field by
// bit field, so a value with its top byte at 128 or more (a negative int32) still reads without
// overflow: its CardId is simply that byte.
#include "rules/bit_index.h"
#include "rules/cards.h"

#include <cstdint>

// Printed ranks: 3..10, J 11, Q 12, K 13, A 14, the 2 is 15, the joker 16.
constexpr int kRankLowest = 3;
constexpr int kRankTen = 10;
constexpr int kRankJack = 11;
constexpr int kRankAce = 14;
constexpr int kRankTwo = 15;
constexpr int kRankJoker = 16;

constexpr std::uint32_t CardBits(CardValue v)
{
    return static_cast<std::uint32_t>(v);
}

// Bits 0-3: 1 diamonds, 2 clubs, 4 hearts, 8 spades.
constexpr int CardSuitBit(CardValue v)
{
    return static_cast<int>(CardBits(v) & 0xFu);
}

// Bits 4-7: in a played wild card reported by the server, the rank it stood for; 0 otherwise.
constexpr int CardRepresentedRank(CardValue v)
{
    return static_cast<int>((CardBits(v) >> 4) & 0xFu);
}

// Bits 8-15: the printed rank.
constexpr int CardRank(CardValue v)
{
    return static_cast<int>((CardBits(v) >> 8) & 0xFFu);
}

// Bits 16-19: 1 for a wild card, 0 for a natural one; other values are neither.
constexpr int CardWildFlag(CardValue v)
{
    return static_cast<int>((CardBits(v) >> 16) & 0xFu);
}

// Only a flag of exactly 1 makes a card wild; every other card counts as natural.
constexpr bool IsWildCard(CardValue v)
{
    return CardWildFlag(v) == 1;
}

// Bits 24-31: the physical card's number, which a play sends back. 0..127 in the data model;
// a top byte of 128..255 reads as that byte.
constexpr int CardId(CardValue v)
{
    return static_cast<int>(CardBits(v) >> 24);
}

constexpr int CardSuitIndex(CardValue v)
{
    return BitToIndex(CardSuitBit(v));
}

// Selects the face picture: suit index * 16 + rank, a joker taking 17 in place of its rank.
// ShowCard decides which codes can be shown.
constexpr int CardPicCode(CardValue v)
{
    const int rank = CardRank(v);
    return CardSuitIndex(v) * 16 + (rank == kRankJoker ? 17 : rank);
}
