/*
 * Checks BeatsLastPlay, which decides whether a play beats the last play. The play is given as its
 * card ranks, count and type; the last play as its cards, count and type. The parameterised cases
 * cover bombs crossing types, types that may not cross, same-type comparison by count and leading
 * rank, and how a wild first card of the play to beat is read. Two plain tests show that only the
 * first rank of each side is read while the counts come from separate arguments. They also show
 * that a row of the shared reading table can be compared against the shared last-play globals.
 */
#include "rules/play_beating.h"
#include "state/turn_plays.h"

#include "card_notation.h"
#include "rules/play_recognition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

namespace {

using rules_test::MakeCard;

// A natural card of the given rank, used to build the plays to beat.
constexpr CardValue Natural(int rank)
{
    return MakeCard(rank, 8, 0, 3);
}

// A wild card (printed as a 7) that stood for `stoodFor`.
constexpr CardValue WildFor(int stoodFor)
{
    // The rank the wild card stood for is placed from bit 4 upward. When the card leads the play
    // to beat, the comparison uses that rank instead of the printed 7.
    return MakeCard(7, 4, 1, 9) | (stoodFor << 4);
}

struct BeatCase
{
    const char *what;
    // Type of the play being tested; ranks holds its card ranks in play order.
    int type;
    std::vector<std::int32_t> ranks;
    // Type and cards of the play to beat; beats is the expected answer.
    int lastType;
    std::vector<CardValue> lastCards;
    bool beats;
};

void PrintTo(const BeatCase &c, std::ostream *os)
{
    *os << c.what;
}

class BeatsLastPlayCases : public testing::TestWithParam<BeatCase>
{};

TEST_P(BeatsLastPlayCases, Compares)
{
    const BeatCase &c = GetParam();
    // Both counts passed are the vector sizes, so each case's counts agree with the cards it
    // lists.
    EXPECT_EQ(BeatsLastPlay(c.ranks, static_cast<int>(c.ranks.size()), c.type, c.lastCards,
                            static_cast<int>(c.lastCards.size()), c.lastType),
              c.beats);
}

// A five-card straight from 3 to 7, the play to beat in the straight cases.
const std::vector<CardValue> kStraight3to7{Natural(3), Natural(4), Natural(5), Natural(6),
                                           Natural(7)};

// These cases show the rules. Type 9 beats every lower type, and type 8 beats non-bomb types but
// not type 9. Any other pair of differing types never beats. Within one type the counts must be
// equal and the first rank strictly higher, so an equal rank loses.
INSTANTIATE_TEST_SUITE_P(
    Cases, BeatsLastPlayCases,
    testing::Values(
        // Bombs cross types upward only.
        BeatCase{"four of 3 over triple of 2",
                 9,
                 {3, 3, 3, 3},
                 8,
                 {Natural(15), Natural(15), Natural(15)},
                 true},
        BeatCase{"triple of J under four of 3",
                 8,
                 {11, 11, 11},
                 9,
                 {Natural(3), Natural(3), Natural(3), Natural(3)},
                 false},
        BeatCase{"triple of J over a straight", 8, {11, 11, 11}, 3, kStraight3to7, true},
        BeatCase{"four over triples with singles",
                 9,
                 {4, 4, 4, 4},
                 7,
                 {Natural(10), Natural(10), Natural(10), Natural(3)},
                 true},
        BeatCase{"four over a single", 9, {3, 3, 3, 3}, 1, {Natural(16)}, true},
        // Nothing else crosses types.
        BeatCase{"pair against a single", 2, {14, 14}, 1, {Natural(3)}, false},
        BeatCase{"single against a pair", 1, {15}, 2, {Natural(3), Natural(3)}, false},
        BeatCase{"triples with singles against a triple",
                 7,
                 {9, 9, 9, 3},
                 6,
                 {Natural(3), Natural(3), Natural(3)},
                 false},
        BeatCase{
            "triple of 3..10 against a pair", 6, {10, 10, 10}, 2, {Natural(3), Natural(3)}, false},
        // Same type: the same count, then the leading rank.
        BeatCase{"6-card straight against 5", 3, {9, 10, 11, 12, 13, 14}, 3, kStraight3to7, false},
        BeatCase{"4-8 over 3-7", 3, {4, 5, 6, 7, 8}, 3, kStraight3to7, true},
        BeatCase{"3-7 against 3-7", 3, {3, 4, 5, 6, 7}, 3, kStraight3to7, false},
        BeatCase{"four of 4 over four of 3",
                 9,
                 {4, 4, 4, 4},
                 9,
                 {Natural(3), Natural(3), Natural(3), Natural(3)},
                 true},
        BeatCase{"triple of 2 over triple of A",
                 8,
                 {15, 15, 15},
                 8,
                 {Natural(14), Natural(14), Natural(14)},
                 true},
        BeatCase{"single joker over a 2", 1, {16}, 1, {Natural(15)}, true},
        BeatCase{"single 2 under a joker", 1, {15}, 1, {Natural(16)}, false},
        // Only the first card of the play to beat counts.
        BeatCase{"triple 6 with single over triple 5 with single A",
                 7,
                 {6, 6, 6, 3},
                 7,
                 {Natural(5), Natural(5), Natural(5), Natural(14)},
                 true},
        // A wild card first in the play to beat counts at the rank it stood for.
        BeatCase{"pair of 9 against pair of 10 led by a wild",
                 2,
                 {9, 9},
                 2,
                 {WildFor(10), Natural(10)},
                 false},
        BeatCase{"pair of J over pair of 10 led by a wild",
                 2,
                 {11, 11},
                 2,
                 {WildFor(10), Natural(10)},
                 true},
        BeatCase{
            "pair of 8 over wild 7s standing for 7", 2, {8, 8}, 2, {WildFor(7), WildFor(7)}, true},
        BeatCase{"wild flag 2 counts its printed rank",
                 1,
                 {8},
                 1,
                 {MakeCard(9, 1, 2, 0) | (5 << 4)},
                 false},
        // Outside the data model.
        BeatCase{"no cards to compare", 1, {}, 1, {}, false},
        BeatCase{"play to beat without cards", 1, {9}, 1, {}, false},
        BeatCase{"card with its top byte set", 1, {10}, 1, {MakeCard(9, 8, 0, 200)}, true}));

TEST(BeatsLastPlay, CountsMustAgreeAndOnlyTheFirstRankIsRead)
{
    // A run of three pairs from 5, against a run of three pairs from 4.
    const std::int32_t ranks[] = {5, 5, 6, 6, 7, 7};
    const CardValue last[] = {Natural(4), Natural(4), Natural(5),
                              Natural(5), Natural(6), Natural(6)};
    EXPECT_TRUE(BeatsLastPlay(ranks, 6, PlayPairRun, last, 6, PlayPairRun));
    // The same cards with a last count of 8 against 6: unequal counts never beat, whatever the
    // ranks.
    EXPECT_FALSE(BeatsLastPlay(ranks, 6, PlayPairRun, last, 8, PlayPairRun));
    // Spans of one element each still compare with counts of 6, so only the first element of each
    // side is read.
    EXPECT_TRUE(
        BeatsLastPlay(std::span(ranks, 1), 6, PlayPairRun, std::span(last, 1), 6, PlayPairRun));
    // A free lead is the callers' business: different types, neither a bomb.
    EXPECT_FALSE(BeatsLastPlay(ranks, 6, PlayPairRun, last, 0, PlayNone));
}

TEST(BeatsLastPlay, ReadsAReadingOfTheTable)
{
    // A pair-of-7 reading. The subspan from kReadingCards hands its card ranks to the comparison,
    // and the type comes from the kReadingType field.
    g_PlayInfo[0] = PlayReading{PlayPair, 7, 0, 0, 0, 0, 7, 7};
    g_vLastType = PlayPair;
    g_nLastCount = 2;
    g_LastCards = {};
    // A wild card standing for 6 leads the last play, so the 7s beat it. Below, a wild for 7 makes
    // the pairs equal, which does not beat.
    g_LastCards[0] = WildFor(6);
    g_LastCards[1] = Natural(6);
    EXPECT_TRUE(BeatsLastPlay(std::span(g_PlayInfo[0]).subspan(kReadingCards), 2,
                              g_PlayInfo[0][kReadingType], g_LastCards, g_nLastCount, g_vLastType));
    g_LastCards[0] = WildFor(7);
    EXPECT_FALSE(BeatsLastPlay(std::span(g_PlayInfo[0]).subspan(kReadingCards), 2,
                               g_PlayInfo[0][kReadingType], g_LastCards, g_nLastCount,
                               g_vLastType));
    // Empties the shared last-play globals so tests that run after this one do not inherit this
    // pair.
    g_vLastType = PlayNone;
    g_nLastCount = 0;
    g_LastCards = {};
}

} // namespace
