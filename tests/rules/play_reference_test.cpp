// AnalysePlay against a brute-force reference: every assignment of the wild cards to the ranks
// 3..15 is tried, and the plays the resulting ranks form are the readings to expect. Run on
// every selection of a few hands, leading and following every type.
#include "rules/play_recognition.h"

#include "card_notation.h"
#include "reading_check.h"
#include "rules/card_fields.h"
#include "rules/cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using rules_test::Cards;

// A play: its type and leading rank (lowest rank of a run, the triple's rank, ...).
using Play = std::pair<int, int>;
using Counts = std::array<int, kRankJoker + 1>;

// The plays that cnt (n cards, of which `wilds` stand in as the ranks counted) can be.
void ClassifyRanks(const Counts &cnt, int n, int wilds, std::set<Play> &out)
{
    int lo = 0, hi = 0;
    for (int r = kRankLowest; r <= kRankJoker; ++r) {
        if (cnt[r] > 0) {
            lo = lo ? lo : r;
            hi = r;
        }
    }
    // Every rank present has exactly k cards and the ranks are consecutive.
    auto run = [&](int k) {
        for (int r = lo; r <= hi; ++r) {
            if (cnt[r] != k)
                return false;
        }
        return (hi - lo + 1) * k == n;
    };
    switch (n) {
    case 1:
        out.insert({PlaySingle, lo});
        return;
    case 2:
        if (lo == hi)
            out.insert({PlayPair, lo});
        return;
    case 3:
        if (lo == hi)
            out.insert({lo <= kRankTen ? PlayTriple : PlayHighTriple, lo});
        return;
    case 4:
        if (lo == hi)
            out.insert({PlayFour, lo});
        // A triple of 3..10 and a single; the small-set reading makes none with 3 wild cards
        // (the four of a kind takes those sets).
        for (int r = kRankLowest; r <= kRankTen && wilds <= 2; ++r) {
            if (cnt[r] == 3)
                out.insert({PlayTriplesSingles, r});
        }
        return;
    default:
        break;
    }
    if (n <= 12 && hi <= kRankAce && run(1))
        out.insert({PlayStraight, lo});
    if (n % 2 == 0 && hi <= kRankAce && run(2))
        out.insert({PlayPairRun, lo});
    if (n % 3 == 0 && hi <= kRankTen && run(3))
        out.insert({PlayTripleRun, lo});
    if (n % 4 == 0) {
        const int units = n / 4;
        for (int s = kRankLowest; s + units - 1 <= kRankTen; ++s) {
            bool ok = true;
            for (int r = kRankLowest; r <= kRankJoker && ok; ++r) {
                const bool inTriples = r >= s && r < s + units;
                ok = inTriples ? cnt[r] == 3 : cnt[r] <= 1;
            }
            if (ok)
                out.insert({PlayTriplesSingles, s});
        }
    }
}

void AssignWilds(Counts &cnt, int n, int wilds, int left, int from, std::set<Play> &out)
{
    if (left == 0) {
        ClassifyRanks(cnt, n, wilds, out);
        return;
    }
    for (int r = from; r <= kRankTwo; ++r) {
        ++cnt[r];
        AssignWilds(cnt, n, wilds, left - 1, r, out);
        --cnt[r];
    }
}

// What the rules allow for these cards, whatever is to be followed.
std::set<Play> PossiblePlays(const std::vector<int> &naturals, int wilds)
{
    std::set<Play> out;
    const int n = static_cast<int>(naturals.size()) + wilds;
    // No play of wild cards alone, no more wild cards than a reading lists, no longer set
    // holding a natural joker.
    if (naturals.empty() || wilds > kMaxReadingWilds || n > kMaxReadingCards)
        return out;
    Counts cnt{};
    for (int r : naturals) {
        if (r == kRankJoker && n > 2)
            return out;
        ++cnt[r];
    }
    // No wild card stands for a joker.
    if (cnt[kRankJoker] > 0 && wilds > 0)
        return out;
    AssignWilds(cnt, n, wilds, wilds, kRankLowest, out);
    return out;
}

bool SizeAllowed(int type, int n, bool leading)
{
    return type != PlayTripleRun || (leading ? n >= 9 : n >= 6);
}

// The readings AnalysePlay should record, in order, and its result: the small sets read
// singles and pairs only when leading or following the same kind, and prefer a four; longer
// sets read the sequence types (7, 5, 4, 3 when leading, the followed type otherwise) into a
// table of 10.
std::vector<Play> ExpectedReadings(const std::set<Play> &plays, int n, int lastType, int &result)
{
    std::vector<Play> out;
    result = PlayNone;
    if (n <= 4) {
        if ((n == 1 && lastType != 0 && lastType != 1) ||
            (n == 2 && lastType != 0 && lastType != 2))
            return out;
        const bool four = std::any_of(plays.begin(), plays.end(),
                                      [](const Play &p) { return p.first == PlayFour; });
        for (const Play &p : plays) {
            if (!four || p.first == PlayFour)
                out.push_back(p);
        }
        result = out.empty() ? PlayNone : out.front().first;
        return out;
    }
    std::vector<int> order;
    if (lastType <= 0)
        order = {PlayTriplesSingles, PlayTripleRun, PlayPairRun, PlayStraight};
    else if (lastType == PlayStraight || lastType == PlayPairRun || lastType == PlayTripleRun ||
             lastType == PlayTriplesSingles)
        order = {lastType};
    for (int type : order) {
        const bool sizeCondition =
            (type == PlayStraight && n <= 12) || (type == PlayPairRun && n % 2 == 0) ||
            (type == PlayTripleRun && n % 3 == 0 && SizeAllowed(type, n, lastType <= 0)) ||
            (type == PlayTriplesSingles && n % 4 == 0);
        if (!sizeCondition)
            continue;
        if (out.size() >= kPlayInfoRows) {
            result = PlayNone;
            return out;
        }
        bool full = false, added = false;
        for (const Play &p : plays) {
            if (p.first != type)
                continue;
            out.push_back(p);
            added = true;
            if (out.size() == kPlayInfoRows) {
                full = true;
                break;
            }
        }
        if (added && !full)
            result = type;
    }
    return out;
}

// The reading of play p from these cards as the layout rules put it: the groups in ascending
// rank, wild cards filling what the natural cards lack; then the natural singles in ascending
// rank; then each wild single as the lowest rank not yet in the play.
std::string ExpectedRow(const Play &p, const std::vector<int> &naturals, int wilds)
{
    const int n = static_cast<int>(naturals.size()) + wilds;
    int group = 1, units = 1;
    switch (p.first) {
    case PlayPair:
        group = 2;
        break;
    case PlayStraight:
        units = n;
        break;
    case PlayPairRun:
        group = 2, units = n / 2;
        break;
    case PlayTripleRun:
        group = 3, units = n / 3;
        break;
    case PlayTriple:
    case PlayHighTriple:
        group = 3;
        break;
    case PlayTriplesSingles:
        group = 3, units = n / 4;
        break;
    case PlayFour:
        group = 4;
        break;
    default:
        break;
    }
    std::map<int, int> count;
    for (int r : naturals)
        ++count[r];
    std::vector<int> cards, represented;
    for (int q = p.second; q < p.second + units; ++q) {
        cards.insert(cards.end(), group, q);
        represented.insert(represented.end(), std::max(0, group - count[q]), q);
    }
    for (const auto &[r, k] : count) {
        if (r < p.second || r >= p.second + units)
            cards.insert(cards.end(), k, r);
    }
    while (static_cast<int>(represented.size()) < wilds) {
        int r = kRankLowest;
        while (std::find(cards.begin(), cards.end(), r) != cards.end())
            ++r;
        cards.push_back(r);
        represented.push_back(r);
    }
    PlayReading row{};
    row[kReadingType] = p.first;
    std::copy(represented.begin(), represented.end(), row.begin() + kReadingWilds);
    std::copy(cards.begin(), cards.end(), row.begin() + kReadingCards);
    return rules_test::Describe(row, n, wilds);
}

struct Hand
{
    const char *name;
    const char *cards; // natural cards first, wild cards last, as the callers pass them
};

void PrintTo(const Hand &h, std::ostream *os)
{
    *os << h.cards;
}

class AgainstReference : public testing::TestWithParam<Hand>
{};

TEST_P(AgainstReference, EverySelection)
{
    const std::vector<CardValue> hand = Cards(GetParam().cards);
    const int size = static_cast<int>(hand.size());
    std::map<std::pair<std::vector<int>, int>, std::set<Play>> cache;
    // Leading, following each kind the recognition tells apart, and types it does not know.
    const int lastTypes[] = {-1, 0, 1, 2, 3, 4, 5, 7, 9, 10};
    int readingsSeen = 0, failures = 0;

    for (unsigned mask = 1; mask < (1u << size) && failures < 5; ++mask) {
        std::vector<CardValue> selection;
        std::vector<int> naturals;
        int wilds = 0;
        for (int i = 0; i < size; ++i) {
            if (!(mask & (1u << i)))
                continue;
            selection.push_back(hand[i]);
            if (IsWildCard(hand[i]))
                ++wilds;
            else
                naturals.push_back(CardRank(hand[i]));
        }
        std::vector<int> key = naturals;
        std::sort(key.begin(), key.end());
        auto it = cache.find({key, wilds});
        if (it == cache.end())
            it = cache.emplace(std::pair{key, wilds}, PossiblePlays(key, wilds)).first;

        const int n = static_cast<int>(selection.size());
        for (int lastType : lastTypes) {
            int expectedResult = 0;
            std::vector<std::string> expected;
            for (const Play &p : ExpectedReadings(it->second, n, lastType, expectedResult))
                expected.push_back(ExpectedRow(p, naturals, wilds));

            const int result = AnalysePlay(lastType, n, selection);
            const std::vector<std::string> got = rules_test::Readings(n, wilds);
            const std::string invariant = rules_check::AnalysisError(result, n, selection);
            if (result != expectedResult || got != expected || !invariant.empty()) {
                ++failures;
                std::string cards;
                for (CardValue v : selection)
                    cards += IsWildCard(v) ? " W" : " " + std::to_string(CardRank(v));
                ADD_FAILURE() << "cards" << cards << ", last type " << lastType << ": result "
                              << result << ", expected " << expectedResult << "; " << invariant
                              << "\n  got:      " << testing::PrintToString(got)
                              << "\n  expected: " << testing::PrintToString(expected);
            }
            readingsSeen += g_nPlayInfoCount;
        }
    }
    EXPECT_GT(readingsSeen, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Hands, AgainstReference,
    testing::Values(Hand{"TriplesAndTwoWild", "3 3 3 4 4 4 5 5 6 7 W W"},
                    Hand{"TriplesAndStraightNoWild", "5 5 5 6 6 6 7 8 9 10 J Q"},
                    Hand{"PairsNoWild", "3 3 4 4 5 5 6 6 7 7 8 8"},
                    Hand{"RunAndFiveWild", "6 7 8 9 10 A W W W W W"},
                    Hand{"HighCardsJokersOneWild", "10 J Q K A A 2 2 X X W"},
                    Hand{"FoursAndThreeWild", "4 4 4 4 9 9 9 K W W W"},
                    Hand{"PairsAndFourWild", "8 8 9 9 10 J Q W W W W"},
                    Hand{"FourteenCardsThreeWild", "3 3 3 4 4 4 5 6 6 7 8 W W W"},
                    Hand{"ThirteenCardsFiveWild", "5 5 6 6 7 8 9 J W W W W W"}),
    [](const testing::TestParamInfo<Hand> &info) { return std::string(info.param.name); });

} // namespace
