/*
 * Gathers the raised cards of a hand into a HandSelection, each with the slot it came from,
 * naturals before wilds.
 */
#include "rules/hand_selection.h"

#include "rules/card_fields.h"

#include <algorithm>

HandSelection CollectSelection(std::span<const CardValue> hand, const RaisedSlots &raised)
{
    HandSelection s;
    // Slots past 33 are never read, so s.n cannot pass the end of the 33-entry arrays.
    const int size = static_cast<int>(std::min<std::size_t>(hand.size(), kHandSlots));
    for (const int wildFlag : {0, 1}) {
        for (int i = 0; i < size; ++i) {
            if (!raised.test(static_cast<std::size_t>(i)) || CardWildFlag(hand[i]) != wildFlag)
                continue;
            s.cards[s.n] = hand[i];
            s.handSlots[s.n] = i;
            ++s.n;
            s.wilds += wildFlag;
        }
    }
    return s;
}
