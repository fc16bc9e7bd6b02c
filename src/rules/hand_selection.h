#pragma once
// The cards the play operation takes from the raised slots of the local hand: every raised
// natural card (wild flag 0) in slot order, then every raised wild card (wild flag 1) in slot
// order. A raised card whose wild flag is neither is not taken.
#include "rules/cards.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <span>

// A hand has at most 33 slots (a seat record's card array).
constexpr int kHandSlots = 33;

// Which slots of the hand are raised (bit i: slot i).
using RaisedSlots = std::bitset<kHandSlots>;

struct HandSelection
{
    std::array<CardValue, kHandSlots> cards{};
    std::array<int, kHandSlots> handSlots{}; // the hand slot each card came from
    int n = 0;                               // cards taken
    int wilds = 0;                           // of them wild, the last ones

    std::span<const CardValue> Cards() const
    {
        return std::span(cards).first(static_cast<std::size_t>(n));
    }
};

// Slots past the hand (or past 33) are never taken.
HandSelection CollectSelection(std::span<const CardValue> hand, const RaisedSlots &raised);
