#pragma once
// Checks that hold for every analysis, whatever the cards: each recorded reading lists exactly
// the n cards (one represented rank per wild card, the natural ranks and the represented ranks
// as its card fields) and is a legal play of its type. Shared by the tests and the fuzzer; each
// check gives "" or a description of what is wrong.
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "rules/play_recognition.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace rules_check {

inline std::string Join(std::span<const int> v)
{
    std::string s;
    for (int x : v)
        s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

// The card fields of a legal play of row's type (the size rule of a leading run of triples
// aside: that depends on the play to beat).
inline std::string ShapeError(const PlayReading &row, int n)
{
    if (n < 1 || n > kMaxReadingCards)
        return "reading of " + std::to_string(n) + " cards";
    const std::vector<int> f(row.begin() + kReadingCards, row.begin() + kReadingCards + n);
    const int type = row[kReadingType];
    const int lo = f[0];
    auto groups = [&](int group, int units, int top) {
        if (lo < kRankLowest || lo + units - 1 > top)
            return false;
        for (int k = 0; k < units; ++k) {
            for (int i = 0; i < group; ++i) {
                if (f[k * group + i] != lo + k)
                    return false;
            }
        }
        return true;
    };
    bool ok = false;
    switch (type) {
    case PlaySingle:
        ok = n == 1 && lo >= kRankLowest && lo <= kRankJoker;
        break;
    case PlayPair:
        ok = n == 2 && f[1] == lo && lo >= kRankLowest && lo <= kRankJoker;
        break;
    case PlayStraight:
        ok = n >= 5 && n <= 12 && groups(1, n, kRankAce);
        break;
    case PlayPairRun:
        ok = n >= 6 && n % 2 == 0 && groups(2, n / 2, kRankAce);
        break;
    case PlayTripleRun:
        ok = n >= 6 && n % 3 == 0 && groups(3, n / 3, kRankTen);
        break;
    case PlayTriple:
        ok = n == 3 && groups(3, 1, kRankTen);
        break;
    case PlayTriplesSingles: {
        const int units = n / 4;
        ok = n % 4 == 0 && groups(3, units, kRankTen);
        // Singles: distinct ranks 3..15 outside the triples.
        std::set<int> seen;
        for (int i = 3 * units; ok && i < n; ++i) {
            ok = f[i] >= kRankLowest && f[i] <= kRankTwo && !(f[i] >= lo && f[i] < lo + units) &&
                 seen.insert(f[i]).second;
        }
        break;
    }
    case PlayHighTriple:
        ok = n == 3 && lo >= kRankJack && groups(3, 1, kRankTwo);
        break;
    case PlayFour:
        ok = n == 4 && groups(4, 1, kRankTwo);
        break;
    default:
        break;
    }
    return ok ? "" : "type " + std::to_string(type) + " cannot be " + Join(f);
}

// Every card of the set is in the reading, each wild card with its represented rank.
inline std::string CardsError(const PlayReading &row, int n, std::span<const CardValue> cards)
{
    std::vector<int> expected;
    int wilds = 0;
    for (int i = 0; i < n; ++i) {
        if (IsWildCard(cards[i])) {
            ++wilds;
            continue;
        }
        const int r = CardRank(cards[i]);
        if (r < kRankLowest || r > kRankJoker)
            return "reading holds a natural card of rank " + std::to_string(r);
        expected.push_back(r);
    }
    if (wilds > kMaxReadingWilds)
        return "reading of " + std::to_string(wilds) + " wild cards";
    for (int i = 0; i < wilds; ++i) {
        const int r = row[kReadingWilds + i];
        if (r < kRankLowest || r > kRankTwo)
            return "wild card " + std::to_string(i) + " stands for " + std::to_string(r);
        expected.push_back(r);
    }
    std::vector<int> listed(row.begin() + kReadingCards, row.begin() + kReadingCards + n);
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    if (listed != expected)
        return "card fields " + Join(listed) + " are not the cards " + Join(expected);
    return "";
}

// The analysis just made of the first n of cards, which returned result.
inline std::string AnalysisError(int result, int n, std::span<const CardValue> cards)
{
    if (g_nPlayInfoCount < 0 || g_nPlayInfoCount > kPlayInfoRows)
        return "reading count " + std::to_string(g_nPlayInfoCount);
    if (result < PlayNone || result > PlayFour)
        return "result " + std::to_string(result);
    if (n < 1 || n > kMaxReadingCards || static_cast<std::size_t>(n) > cards.size()) {
        if (result != PlayNone || g_nPlayInfoCount != 0)
            return "a set of " + std::to_string(n) + " cards was read";
        return "";
    }
    bool resultListed = result == PlayNone;
    for (int i = 0; i < g_nPlayInfoCount; ++i) {
        const PlayReading &row = g_PlayInfo[i];
        std::string e = CardsError(row, n, cards);
        if (e.empty())
            e = ShapeError(row, n);
        if (!e.empty())
            return "reading " + std::to_string(i) + ": " + e;
        resultListed = resultListed || row[kReadingType] == result;
    }
    if (!resultListed)
        return "result " + std::to_string(result) + " is the type of no reading";
    return "";
}

} // namespace rules_check
