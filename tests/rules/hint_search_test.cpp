#include "rules/hint_search.h"

#include "card_notation.h"
#include "hint_notation.h"
#include "rules/play_recognition.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using rules_test::Cards;
using rules_test::DescribeHints;
using rules_test::MakeCard;
using rules_test::SlotList;

struct HintCase
{
    const char *name;
    int lastType;
    const char *lastCards;
    const char *hand; // in slot order, as the hand sort leaves it: wild cards first
    std::vector<std::string> candidates;
    std::vector<std::vector<int>> raised; // slots each candidate raises, in list order
};

void PrintTo(const HintCase &c, std::ostream *os)
{
    *os << "{beat " << c.lastType << ": " << c.lastCards << " with " << c.hand << "}";
}

class FindBeatingPlaysCases : public testing::TestWithParam<HintCase>
{};

TEST_P(FindBeatingPlaysCases, OffersTheCandidatesInOrder)
{
    const HintCase &c = GetParam();
    const std::vector<CardValue> last = Cards(c.lastCards);
    const std::vector<CardValue> hand = Cards(c.hand);
    const int lastCount = static_cast<int>(last.size());
    const HintList list = FindBeatingPlays(c.lastType, lastCount, last, hand);
    EXPECT_EQ(DescribeHints(list, lastCount), c.candidates);
    for (std::size_t i = 0; i < c.raised.size() && i < static_cast<std::size_t>(list.count); ++i) {
        const std::optional<RaisedSlots> raised = HintSlots(list.rows[i], lastCount, hand);
        ASSERT_TRUE(raised) << "candidate " << i;
        EXPECT_EQ(SlotList(*raised), c.raised[i]) << "candidate " << i;
    }
}

std::string HintCaseName(const testing::TestParamInfo<HintCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FindBeatingPlaysCases,
    testing::Values(
        // The first 10 of the hand, then K, then 2; no four or triple bomb in the hand.
        HintCase{"SingleNine",
                 1,
                 "9",
                 "2 K 10 10 9 5",
                 {"1 [] 10", "1 [] 13", "1 [] 15"},
                 {{2}, {1}, {0}}},
        HintCase{"SingleNineNoJoker",
                 1,
                 "9",
                 "X 2 K 10 10 9 5",
                 {"1 [] 10", "1 [] 13", "1 [] 15"},
                 {{3}, {2}, {1}}},
        // Wild cards are never offered alone; three of them make fours with the naturals.
        HintCase{"SingleOnlyWildAbove", 1, "9", "W W 8 5", {}, {}},
        HintCase{"SingleWildFours",
                 1,
                 "9",
                 "W W W 8 5",
                 {"9 [5 5 5] 5 5 5 5", "9 [8 8 8] 8 8 8 8"},
                 {{0, 1, 2, 4}, {0, 1, 2, 3}}},
        // A rank without a natural card is never a pair of two wild cards.
        HintCase{"PairOfSixWithOneSeven", 2, "6 6", "W 7 5 4", {"2 [7] 7 7"}, {{0, 1}}},
        HintCase{"StraightStartFour",
                 3,
                 "3 4 5 6 7",
                 "W 10 8 7 6 5",
                 {"3 [4] 4 5 6 7 8", "3 [9] 5 6 7 8 9", "3 [9] 6 7 8 9 10"},
                 {{0, 2, 3, 4, 5}, {0, 2, 3, 4, 5}, {0, 1, 2, 3, 4}}},
        HintCase{"NothingBeats", 2, "A A", "2 K 9 9 5", {}, {}},
        // Triples of A and 2 (a natural card each), then every four from 3 up; no J or Q.
        HintCase{"HighTripleKing",
                 8,
                 "K K K",
                 "W W 2 A A Q J 5 5 5 5",
                 {"8 [14] 14 14 14", "8 [15 15] 15 15 15", "9 [] 5 5 5 5", "9 [14 14] 14 14 14 14"},
                 {{0, 3, 4}, {0, 1, 2}, {7, 8, 9, 10}, {0, 1, 3, 4}}},
        HintCase{"FourBeatsOnlyHigherFour",
                 9,
                 "8 8 8 8",
                 "W 9 9 9 7 7 7 7 3",
                 {"9 [9] 9 9 9 9"},
                 {{0, 1, 2, 3}}},
        HintCase{"TripleOfTenTop",
                 6,
                 "8 8 8",
                 "W J J 10 10 9 9 9 4",
                 {"6 [] 9 9 9", "6 [10] 10 10 10", "8 [11] 11 11 11", "9 [9] 9 9 9 9"},
                 {{5, 6, 7}, {0, 3, 4}, {0, 1, 2}, {0, 5, 6, 7}}},
        HintCase{"PairRun",
                 4,
                 "4 4 5 5 6 6",
                 "W 9 8 8 7 7 6 5",
                 {"4 [6] 6 6 7 7 8 8", "4 [9] 7 7 8 8 9 9"},
                 {{0, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5}}},
        HintCase{"TripleRunOfSix",
                 5,
                 "3 3 3 4 4 4",
                 "W W 7 7 7 6 6 5 5 5",
                 {"5 [6] 5 5 5 6 6 6", "5 [6] 6 6 6 7 7 7", "9 [5] 5 5 5 5", "9 [6 6] 6 6 6 6",
                  "9 [7] 7 7 7 7"},
                 {{0, 5, 6, 7, 8, 9}, {0, 2, 3, 4, 5, 6}}},
        // Singles: the lowest natural ranks outside the triple, then wild cards for the lowest
        // ranks not yet in the play.
        HintCase{"TripleWithSingle",
                 7,
                 "3 3 3 9",
                 "W 8 8 8 6 6 4",
                 {"7 [6] 6 6 6 4", "7 [] 8 8 8 4", "9 [8] 8 8 8 8"},
                 {{0, 4, 5, 6}, {1, 2, 3, 6}, {0, 1, 2, 3}}},
        HintCase{"TwoTriplesWithWildSingles",
                 7,
                 "3 3 3 4 4 4 7 8",
                 "W W 6 6 6 5 5 5",
                 {"7 [3 4] 5 5 5 6 6 6 3 4", "9 [5] 5 5 5 5", "9 [6] 6 6 6 6"},
                 {{0, 1, 2, 3, 4, 5, 6, 7}}}),
    HintCaseName);

// The mends where the search or the raising as first written would offer cards the play
// button refuses.
INSTANTIATE_TEST_SUITE_P(
    AgreesWithThePlayButton, FindBeatingPlaysCases,
    testing::Values(
        // A natural 5 beyond the triple is not its single: that would be a four, which the
        // hint lists as a bomb of its own.
        HintCase{"TripleNotSingledByItsOwnRank",
                 7,
                 "3 3 3 4",
                 "9 5 5 5 5",
                 {"7 [] 5 5 5 9", "9 [] 5 5 5 5"},
                 {{0, 1, 2, 3}, {1, 2, 3, 4}}},
        // The play to beat's first reported card is what the play button compares: a type 7
        // reported single first is beaten only by a triple above that single.
        HintCase{"FollowsTheReportedFirstCard",
                 7,
                 "9 5 5 5",
                 "10 10 10 8 8 8 4",
                 {"7 [] 10 10 10 4"},
                 {{0, 1, 2, 6}}},
        // A wild card printed with a candidate's rank is raised only as a wild card: the
        // natural 5 is the 5, the wild card the 9.
        HintCase{"WildPrintedWithTheRankRaisedAsWild",
                 3,
                 "4 5 6 7 8",
                 "W5 8 7 6 5",
                 {"3 [9] 5 6 7 8 9"},
                 {{0, 1, 2, 3, 4}}},
        // A card of another wild flag cannot be played: it makes no candidate.
        HintCase{"OtherWildFlagIgnored", 1, "9", "#0502A01 5", {}, {}},
        HintCase{"TypeOutsideRangeNoHint", 10, "9 9", "2 2 2 2 K", {}, {}},
        HintCase{"TypeZeroNoHint", 0, "", "2 2 2 2 K", {}, {}},
        // A count that does not fit its type: no candidate of the type, the bombs still.
        HintCase{"PairOfThreeCards", 2, "9 9 3", "K K 5 5 5 5", {"9 [] 5 5 5 5"}, {}},
        // With no rank held exactly group times there is no start: only the bombs.
        HintCase{"NoStartRank", 2, "9 10", "K K 5 5 5 5", {"9 [] 5 5 5 5"}, {}}),
    HintCaseName);

// 12 singles, the 5 triples of J..2 and 4 fours would be 21 + 8: the list stops at 21.
TEST(FindBeatingPlays, KeepsAtMost21Candidates)
{
    const std::vector<CardValue> hand = Cards("W W W W W 2 A K Q J 10 9 8 7 6 5 4");
    const std::vector<CardValue> last = Cards("3");
    const HintList list = FindBeatingPlays(PlaySingle, 1, last, hand);
    const std::vector<std::string> got = DescribeHints(list, 1);
    ASSERT_EQ(got.size(), 21u);
    EXPECT_EQ(got[0], "1 [] 4");
    EXPECT_EQ(got[11], "1 [] 15");
    EXPECT_EQ(got[12], "8 [11 11] 11 11 11");
    EXPECT_EQ(got[16], "8 [15 15] 15 15 15");
    EXPECT_EQ(got[17], "9 [4 4 4] 4 4 4 4");
    EXPECT_EQ(got[20], "9 [7 7 7] 7 7 7 7");
}

// The rank to beat of a wild card is the one it stood for, also for the start of the search.
TEST(FindBeatingPlays, WildCardInThePlayToBeatCountsAtItsRank)
{
    const CardValue wildForTen = MakeCard(4, 8, 1, 40) | (10 << 4);
    const std::vector<CardValue> last = {wildForTen, MakeCard(10, 2, 0, 41)};
    const std::vector<CardValue> hand = Cards("Q Q J J 9 9");
    EXPECT_EQ(DescribeHints(FindBeatingPlays(PlayPair, 2, last, hand), 2),
              (std::vector<std::string>{"2 [] 11 11", "2 [] 12 12"}));
}

// A play to beat reported with more cards than it carries or than any hand holds reads no
// card beyond the ones given.
TEST(FindBeatingPlays, CountsBeyondTheCardsGiven)
{
    const std::vector<CardValue> hand = Cards("W 2 2 2 K K Q Q J J 10 10 9 9 8 8 7");
    const std::vector<CardValue> last = Cards("3 3 4 4 5 5");
    // Only the bombs: the triples of J, Q, K and 2, the four of 2.
    EXPECT_EQ(FindBeatingPlays(PlayPairRun, 40, last, hand).count, 5);
    EXPECT_EQ(FindBeatingPlays(PlayPairRun, 6, std::span(last).first(0), hand).count, 5);
    const HintList runs = FindBeatingPlays(PlayPairRun, 6, last, hand);
    ASSERT_EQ(runs.count, 10);
    EXPECT_EQ(runs.rows[0][kReadingType], PlayPairRun);
    EXPECT_EQ(runs.rows[0][kReadingCards], 7);
}

// A hand of more than 33 cards is read as its first 33; no wild card stands past field 5.
TEST(FindBeatingPlays, OversizedHandsAndManyWildCards)
{
    std::vector<CardValue> hand(40, MakeCard(7, 4, 1, 1));
    hand.push_back(MakeCard(9, 1, 0, 2));
    EXPECT_EQ(FindBeatingPlays(PlayStraight, 5, Cards("3 4 5 6 7"), hand).count, 0);
    const std::vector<CardValue> wilds = Cards("W W W W W W W 9");
    const HintList list = FindBeatingPlays(PlayStraight, 5, Cards("3 4 5 6 7"), wilds);
    EXPECT_EQ(DescribeHints(list, 5),
              (std::vector<std::string>{"3 [5 6 7 8] 5 6 7 8 9", "3 [6 7 8 10] 6 7 8 9 10",
                                        "3 [7 8 10 11] 7 8 9 10 11", "3 [8 10 11 12] 8 9 10 11 12",
                                        "3 [10 11 12 13] 9 10 11 12 13", "9 [9 9 9] 9 9 9 9"}));
}

TEST(FindBeatingPlays, LeavesTheReadingTableAlone)
{
    rules_test::ScribbleReadings(-9);
    const auto before = g_PlayInfo;
    const HintList list =
        FindBeatingPlays(PlayStraight, 5, Cards("3 4 5 6 7"), Cards("W W 9 8 7 6 5 5 4"));
    EXPECT_GT(list.count, 0);
    EXPECT_EQ(g_PlayInfo, before);
    EXPECT_EQ(g_nPlayInfoCount, -3);
}

TEST(HintParametersOf, OnlyTypesOneToNine)
{
    for (int type : {-1, 0, 10, 255})
        EXPECT_FALSE(HintParametersOf(type)) << type;
    for (int type = PlaySingle; type <= PlayFour; ++type) {
        const std::optional<HintParameters> p = HintParametersOf(type);
        ASSERT_TRUE(p) << type;
        EXPECT_GE(p->group + p->attachment, 1);
    }
    EXPECT_EQ(HintParametersOf(PlayHighTriple)->lowestStart, 11);
    EXPECT_EQ(HintParametersOf(PlayTriplesSingles)->attachment, 1);
}

TEST(SearchCandidates, RestoresTheCountersAndRefusesBadShapes)
{
    const std::vector<CardValue> hand = Cards("W W 9 9 8 7 7 6 5 4 4 3");
    const std::vector<CardValue> last = Cards("3 4 5 6 7 8");
    const PlayToBeat toBeat{PlayStraight, 6, last};
    HandCounters h = CountHand(hand);
    const HandCounters before = h;
    HintList list;
    SearchCandidates({PlayStraight, 6, 1, 0, 6, 4, 14}, h, hand, toBeat, list);
    EXPECT_EQ(h, before);
    EXPECT_EQ(list.count, 3); // starts 4 to 6; 7 would need three wild cards
    HintList none;
    for (const CandidateKind &bad :
         {CandidateKind{PlayStraight, 6, 1, 0, 0, 4, 14},
          CandidateKind{PlayStraight, 7, 1, 0, 6, 4, 14},
          CandidateKind{PlayStraight, 6, 1, 2, 2, 4, 14}, CandidateKind{12, 6, 1, 0, 6, 4, 14},
          CandidateKind{PlayStraight, 6, 0, 0, 6, 4, 14}}) {
        SearchCandidates(bad, h, hand, toBeat, none);
        EXPECT_EQ(none.count, 0);
        EXPECT_EQ(h, before);
    }
}

TEST(HintSlots, RaisesEachSlotOnce)
{
    HintReading pairOfSeven{};
    pairOfSeven[kReadingType] = PlayPair;
    pairOfSeven[kReadingWilds] = 7;
    pairOfSeven[kReadingCards] = 7;
    pairOfSeven[kReadingCards + 1] = 7;
    // The wild card is taken wherever it lies, not from the front by position.
    EXPECT_EQ(SlotList(*HintSlots(pairOfSeven, 2, Cards("5 W 7"))), (std::vector<int>{1, 2}));
    EXPECT_EQ(SlotList(*HintSlots(pairOfSeven, 2, Cards("7 7 W"))), (std::vector<int>{0, 1}));
    // One 7 and no wild card: the hand cannot supply the pair.
    EXPECT_FALSE(HintSlots(pairOfSeven, 2, Cards("K 7 5")));
    // A card of another wild flag is neither natural nor wild.
    EXPECT_FALSE(HintSlots(pairOfSeven, 2,
                           std::vector<CardValue>{MakeCard(7, 1, 0, 1), MakeCard(7, 2, 2, 2)}));
    HintReading bad = pairOfSeven;
    bad[kReadingType] = 12;
    EXPECT_FALSE(HintSlots(bad, 2, Cards("7 7")));
    EXPECT_FALSE(HintSlots(pairOfSeven, 0, Cards("7 7")));
    EXPECT_FALSE(HintSlots(pairOfSeven, 21, Cards("7 7")));
}

TEST(HintCardCount, ByType)
{
    EXPECT_EQ(HintCardCount(PlayStraight, 7), 7);
    EXPECT_EQ(HintCardCount(PlayTriplesSingles, 8), 8);
    EXPECT_EQ(HintCardCount(PlayHighTriple, 8), 3);
    EXPECT_EQ(HintCardCount(PlayFour, 1), 4);
    EXPECT_EQ(HintCardCount(0, 5), 0);
    EXPECT_EQ(HintCardCount(10, 5), 0);
}

} // namespace
