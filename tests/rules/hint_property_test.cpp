// The hints against the play button, on sample hands of 12 and 17 cards with 0, 2 and 5 wild
// cards and every play to beat of every type: each candidate raises cards that the play
// recognition reads as a play of the candidate's type that beats the play to beat, and the
// list holds exactly the plays the hand can make that beat it, lowest first (of the type, then
// the triples of J..2, then the fours), found by trying every set of cards of the hand.
#include "rules/card_fields.h"
#include "rules/hint_search.h"
#include "rules/lead_suggestion.h"
#include "rules/play_beating.h"
#include "rules/play_recognition.h"

#include "card_notation.h"
#include "hint_check.h"
#include "hint_notation.h"
#include "rules/cards.h"
#include "rules/hand_selection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using rules_test::Cards;
using rules_test::MakeCard;

struct SampleHand
{
    const char *name;
    const char *cards;
    int wildPrinted; // the wild rank: the printed rank of the wild cards
};

void PrintTo(const SampleHand &h, std::ostream *os)
{
    *os << h.name;
}

struct Beat
{
    int type;
    std::vector<CardValue> cards;
};

std::string Describe(const Beat &b)
{
    std::string s = "type " + std::to_string(b.type) + ":";
    for (CardValue v : b.cards)
        s += " " + std::to_string(IsWildCard(v) ? CardRepresentedRank(v) : CardRank(v));
    return s;
}

CardValue Natural(int rank, int i)
{
    return MakeCard(rank, 1 << (i % 4), 0, 60 + i);
}

// Every play to beat of types 1..9, its cards in reading order as this client sends them.
std::vector<Beat> PlaysToBeat()
{
    std::vector<Beat> out;
    auto groups = [&](int type, int group, int units, int start, int singles) {
        Beat b{type, {}};
        for (int k = 0; k < units; ++k) {
            for (int g = 0; g < group; ++g)
                b.cards.push_back(Natural(start + k, static_cast<int>(b.cards.size())));
        }
        // The singles: the lowest ranks outside the groups.
        for (int r = kRankLowest; singles > 0; ++r) {
            if (r < start || r >= start + units) {
                b.cards.push_back(Natural(r, static_cast<int>(b.cards.size())));
                --singles;
            }
        }
        out.push_back(b);
    };
    for (int r = kRankLowest; r <= kRankTwo; ++r) {
        groups(PlaySingle, 1, 1, r, 0);
        groups(PlayPair, 2, 1, r, 0);
        groups(PlayFour, 4, 1, r, 0);
        if (r <= kRankTen)
            groups(PlayTriple, 3, 1, r, 0);
        else
            groups(PlayHighTriple, 3, 1, r, 0);
    }
    for (int len = 5; len <= 12; ++len) {
        for (int s = kRankLowest; s + len - 1 <= kRankAce; ++s)
            groups(PlayStraight, 1, len, s, 0);
    }
    for (int units = 3; units <= 8; ++units) {
        for (int s = kRankLowest; s + units - 1 <= kRankAce; ++s)
            groups(PlayPairRun, 2, units, s, 0);
    }
    for (int units = 2; units <= 5; ++units) {
        for (int s = kRankLowest; s + units - 1 <= kRankTen; ++s)
            groups(PlayTripleRun, 3, units, s, 0);
    }
    for (int units = 1; units <= 4; ++units) {
        for (int s = kRankLowest; s + units - 1 <= kRankTen; ++s)
            groups(PlayTriplesSingles, 3, units, s, units);
    }
    // Wild cards in the play to beat count at the rank they stood for.
    const CardValue wildForTen = MakeCard(5, 4, 1, 90) | (10 << 4);
    const CardValue wildForFour = MakeCard(5, 4, 1, 91) | (4 << 4);
    out.push_back({PlayPair, {wildForTen, Natural(10, 1)}});
    out.push_back(
        {PlayStraight, {wildForFour, Natural(5, 1), Natural(6, 2), Natural(7, 3), Natural(8, 4)}});
    return out;
}

using Lead = std::pair<int, int>; // type, leading rank

// For every card count, the (type, leading rank) of every reading of every set of that many
// cards of the hand, against a play to beat of lastType: what the play button can accept.
class Reference
{
public:
    explicit Reference(std::vector<CardValue> hand) : m_hand(std::move(hand)) {}

    const std::set<Lead> &Readings(int lastType, int m)
    {
        const auto key = std::make_pair(lastType, m);
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return it->second;
        std::set<Lead> &out = m_cache[key];
        const int n = static_cast<int>(m_hand.size());
        if (m < 1 || m > n)
            return out;
        // Every m-element subset of the hand, as bit masks in increasing order.
        for (std::uint32_t mask = (1u << m) - 1; mask < (1u << n);) {
            const HandSelection sel = CollectSelection(m_hand, RaisedSlots(mask));
            if (AnalysePlay(lastType, sel.n, sel.Cards()) != PlayNone) {
                for (int r = 0; r < g_nPlayInfoCount; ++r)
                    out.insert({g_PlayInfo[r][kReadingType], g_PlayInfo[r][kReadingCards]});
            }
            const std::uint32_t low = mask & (~mask + 1);
            const std::uint32_t ripple = mask + low;
            mask = (((ripple ^ mask) >> 2) / low) | ripple;
        }
        return out;
    }

    // The candidates the hint must offer, in order.
    std::vector<Lead> Expected(const Beat &b)
    {
        const int n = static_cast<int>(b.cards.size());
        std::vector<Lead> out;
        auto take = [&](int type, int m) {
            for (const Lead &l : Readings(b.type, m)) {
                const std::int32_t lead = l.second;
                if (l.first == type &&
                    BeatsLastPlay(std::span(&lead, 1), m, type, b.cards, n, b.type))
                    out.push_back(l);
            }
        };
        take(b.type, n);
        if (b.type < PlayHighTriple)
            take(PlayHighTriple, 3);
        if (b.type < PlayFour)
            take(PlayFour, 4);
        if (out.size() > static_cast<std::size_t>(kMaxHintCandidates))
            out.resize(kMaxHintCandidates);
        return out;
    }

private:
    std::vector<CardValue> m_hand;
    std::map<std::pair<int, int>, std::set<Lead>> m_cache;
};

class HintsAgainstThePlayButton : public testing::TestWithParam<SampleHand>
{};

TEST_P(HintsAgainstThePlayButton, EveryPlayToBeat)
{
    const std::vector<CardValue> hand = Cards(GetParam().cards, GetParam().wildPrinted);
    Reference reference(hand);
    int offered = 0;
    for (const Beat &b : PlaysToBeat()) {
        SCOPED_TRACE(Describe(b));
        const int lastCount = static_cast<int>(b.cards.size());
        const HintList list = FindBeatingPlays(b.type, lastCount, b.cards, hand);
        std::vector<Lead> got;
        for (int i = 0; i < list.count; ++i) {
            const HintReading &row = list.rows[i];
            got.push_back({row[kReadingType], row[kReadingCards]});
            EXPECT_EQ(hint_check::CandidateError(row, {b.type, lastCount, b.cards}, hand), "")
                << "candidate " << rules_test::DescribeHint(row, lastCount);
        }
        EXPECT_EQ(got, reference.Expected(b));
        offered += list.count;
    }
    EXPECT_GT(offered, 0);
}

// The lead suggestion of the hand and of hands left after plays (subsets in hand order) is a
// legal lead made of the lowest cards, whenever the hand holds a natural card.
TEST_P(HintsAgainstThePlayButton, LeadSuggestionIsALegalLead)
{
    const std::vector<CardValue> hand = Cards(GetParam().cards, GetParam().wildPrinted);
    std::mt19937 random(17);
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<CardValue> left;
        for (CardValue v : hand) {
            if (trial == 0 || random() % 3 != 0)
                left.push_back(v);
        }
        if (left.empty() || IsWildCard(left.back()))
            continue;
        const RaisedSlots raised = SuggestLead(left);
        std::string text;
        for (CardValue v : left)
            text += (IsWildCard(v) ? "W" : std::to_string(CardRank(v))) + " ";
        SCOPED_TRACE(text);
        EXPECT_EQ(hint_check::LeadError(left, raised), "");
        const int n = static_cast<int>(left.size());
        const int first = n - static_cast<int>(raised.count());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(raised.test(static_cast<std::size_t>(i)), i >= first) << "slot " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SampleHands, HintsAgainstThePlayButton,
    testing::Values(SampleHand{"Twelve0", "2 A K K Q 10 10 9 7 7 5 3", 7},
                    SampleHand{"Twelve2", "W W 2 A K Q Q 9 8 6 4 4", 9},
                    SampleHand{"Twelve5", "W W W W W A J 9 8 6 5 3", 8},
                    SampleHand{"Seventeen0", "2 A A K Q J 10 9 8 8 8 8 7 6 5 4 3", 7},
                    SampleHand{"Seventeen2", "W W 2 A K K Q J 10 10 9 7 7 6 5 5 3", 10},
                    SampleHand{"Seventeen5", "W W W W W 2 A K Q 10 9 9 8 6 5 4 3", 9},
                    SampleHand{"Seventeen2Triples", "W W A A A K K K 10 10 10 9 9 9 6 6 5", 6}),
    [](const testing::TestParamInfo<SampleHand> &info) { return std::string(info.param.name); });

} // namespace
