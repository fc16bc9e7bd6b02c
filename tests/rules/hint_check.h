#pragma once
// Checks that hold for every hint, whatever the hand and the play to beat: a candidate raises
// as many distinct slots as it has cards, and the play button reads those cards as the
// candidate (its type and card ranks) beating the play to beat; a lead suggestion is a legal
// lead whenever the hand holds a playable natural card. Shared by the tests and the fuzzer;
// each check gives "" or a description of what is wrong.
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "rules/hand_selection.h"
#include "rules/hint_search.h"
#include "rules/play_acceptance.h"
#include "rules/play_beating.h"
#include "rules/play_recognition.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace hint_check {

inline std::string CandidateError(const HintReading &row, const PlayToBeat &toBeat,
                                  std::span<const CardValue> hand)
{
    const int type = row[kReadingType];
    const int m = HintCardCount(type, toBeat.count);
    if (m < 1 || m > kHintFields - kReadingCards)
        return "candidate of type " + std::to_string(type) + " raises " + std::to_string(m);
    const std::optional<RaisedSlots> raised = HintSlots(row, toBeat.count, hand);
    if (!raised)
        return "the hand cannot supply the candidate";
    if (static_cast<int>(raised->count()) != m)
        return "raises " + std::to_string(raised->count()) + " slots for " + std::to_string(m);
    const HandSelection sel = CollectSelection(hand, *raised);
    if (sel.n != m)
        return "the play button takes " + std::to_string(sel.n) + " of the raised cards";
    if (AnalysePlay(toBeat.type, sel.n, sel.Cards()) == PlayNone)
        return "the raised cards are no play";
    for (int r = 0; r < g_nPlayInfoCount && r < kPlayInfoRows; ++r) {
        const PlayReading &reading = g_PlayInfo[r];
        if (reading[kReadingType] == type &&
            std::equal(reading.begin() + kReadingCards, reading.begin() + kReadingCards + m,
                       row.begin() + kReadingCards) &&
            BeatsLastPlay(std::span(reading).subspan(kReadingCards, m), m, type, toBeat.cards,
                          toBeat.count, toBeat.type))
            return "";
    }
    return "no reading of the raised cards is the candidate beating the play";
}

inline std::string LeadError(std::span<const CardValue> hand, const RaisedSlots &raised)
{
    const int n = static_cast<int>(std::min<std::size_t>(hand.size(), kHandSlots));
    for (int i = n; i < kHandSlots; ++i) {
        if (raised.test(static_cast<std::size_t>(i)))
            return "raises slot " + std::to_string(i) + " past the hand";
    }
    const bool playable = std::any_of(hand.begin(), hand.begin() + n, [](CardValue v) {
        return CardWildFlag(v) == 0 && CardRank(v) >= kRankLowest && CardRank(v) <= kRankJoker;
    });
    if (!playable)
        return "";
    const HandSelection sel = CollectSelection(hand, raised);
    if (AnalysePlay(PlayNone, sel.n, sel.Cards()) == PlayNone)
        return "the lead suggestion is no legal lead";
    return "";
}

} // namespace hint_check
