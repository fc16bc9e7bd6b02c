#pragma once
// Whether one reading of the raised cards beats the play to beat. The free lead is the callers'
// business: they accept any reading while g_vLastType is 0.
#include "rules/cards.h"

#include <cstdint>
#include <span>

// ranks: the reading's card ranks in play order (its fields 6..), of which only the first, the
// leading rank, is compared; n its number of cards; type its PlayType. lastCards, lastN and
// lastType: the play to beat (g_LastCards, g_nLastCount, g_vLastType), of which only the first
// card is compared; a wild card there counts at the rank it stood for.
//
// Only a bomb (8, 9) crosses types, and only upward; within a type the card counts must agree
// and the leading rank must be higher. With no card to compare, nothing beats.
bool BeatsLastPlay(std::span<const std::int32_t> ranks, int n, int type,
                   std::span<const CardValue> lastCards, int lastN, int lastType);
