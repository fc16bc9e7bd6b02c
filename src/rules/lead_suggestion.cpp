/*
 * Picks the cards to raise for a lead by trying sets of slots in turn and keeping the first one
 * PlayAccepted takes as a lead (an empty PlayToBeat). The order is the whole hand, then the lowest
 * group, then each natural single from the lowest card up.
 */
#include "rules/lead_suggestion.h"

#include "rules/card_fields.h"
#include "rules/play_acceptance.h"

#include <algorithm>
#include <cstddef>

namespace {

RaisedSlots SlotRange(int first, int last)
{
    RaisedSlots r;
    for (int i = first; i <= last; ++i)
        r.set(static_cast<std::size_t>(i));
    return r;
}

bool LegalLead(std::span<const CardValue> hand, const RaisedSlots &raised)
{
    return PlayAccepted(CollectSelection(hand, raised), PlayToBeat{});
}

} // namespace

RaisedSlots SuggestLead(std::span<const CardValue> hand)
{
    const int n = static_cast<int>(std::min<std::size_t>(hand.size(), kHandSlots));
    if (n == 0)
        return {};
    if (n == 1)
        return SlotRange(0, 0);

    // L(i): the printed rank of the i-th card from the lowest.
    auto low = [&](int i) { return CardRank(hand[n - 1 - i]); };

    if (IsWildCard(hand[n - 2]) && !(low(0) == kRankTwo && n > 4)) {
        const RaisedSlots whole = SlotRange(0, n - 1);
        if (LegalLead(hand, whole))
            return whole;
    }

    // The lowest card and up to three more of its rank, within the hand.
    int l = 0;
    // l counts the extra cards of the lowest rank, at most 3. With the two lowest cards 3s and the
    // third a 4, l is 1 and slots n-2..n-1 are raised.
    while (l < 3 && l + 1 < n && low(l + 1) == low(0))
        ++l;
    const RaisedSlots group = SlotRange(n - 1 - l, n - 1);
    if (LegalLead(hand, group))
        return group;

    for (int i = n - 1; i >= 0; --i) {
        RaisedSlots single;
        single.set(static_cast<std::size_t>(i));
        if (!IsWildCard(hand[i]) && LegalLead(hand, single))
            return single;
    }
    // When no legal lead is found, the lowest group is returned even though it was refused.
    return group;
}
