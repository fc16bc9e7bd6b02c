/*
 * Checks AnalysePlay. It takes the type of the play to follow, a count n and the cards, and
 * returns a play type, 0 meaning no play. It also writes each reading it finds into the shared
 * g_PlayInfo table, with g_nPlayInfoCount holding how many. Each parameterised case gives the
 * expected result and readings, rendered by Readings in the form noted on the readings field, and
 * is also run through rules_check::AnalysisError as a second check. The suites group cases by
 * shape, then by the table's row limit, natural jokers, values outside the data model and odd
 * types to follow. Plain tests cover refused sizes, untouched rows and a sixteen-card reading.
 */
#include "rules/play_recognition.h"

#include "card_notation.h"
#include "reading_check.h"

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using rules_test::Cards;
using rules_test::Readings;
using rules_test::ScribbleReadings;
using rules_test::WildCount;

// One AnalysePlay case; name becomes the test name and cards uses the notation read by Cards.
struct PlayCase
{
    const char *name;
    // Type of the play being followed, 0 when leading.
    int lastType;
    const char *cards;
    // Expected return of AnalysePlay.
    int result;
    std::vector<std::string> readings; // "type [represented ranks] card ranks"
};

// Shown by gtest in failure output in place of the raw struct.
void PrintTo(const PlayCase &c, std::ostream *os)
{
    *os << "{last " << c.lastType << ": " << c.cards << "}";
}

class AnalysePlayCases : public testing::TestWithParam<PlayCase>
{};

// Worked out by hand. Each case is read with the wild cards printed as several ranks: the
// printed rank of a wild card never matters.
TEST_P(AnalysePlayCases, ReadsTheSet)
{
    const PlayCase &c = GetParam();
    for (int wildPrinted : {3, 7, 9, 15, 16}) {
        SCOPED_TRACE("wild cards printed as " + std::to_string(wildPrinted));
        // Cards prints every wild card as wildPrinted, so each case runs once per printed rank.
        const std::vector<CardValue> cards = Cards(c.cards, wildPrinted);
        const int n = static_cast<int>(cards.size());
        // The table is refilled before each run so nothing written for an earlier printed rank can
        // satisfy the checks.
        ScribbleReadings();
        const int result = AnalysePlay(c.lastType, n, cards);
        EXPECT_EQ(result, c.result);
        // WildCount gives Readings the number of bracketed represented ranks to show for each row.
        EXPECT_EQ(Readings(n, WildCount(cards)), c.readings);
        // An empty string means the checker found no disagreement between the result, the cards
        // and the table.
        EXPECT_EQ(rules_check::AnalysisError(result, n, cards), "");
    }
}

// Uses the case name as the test name suffix, so names within one suite must be distinct valid
// identifiers.
std::string CaseName(const testing::TestParamInfo<PlayCase> &info)
{
    return info.param.name;
}

// Leading (last type 0) unless the name says what is followed.
INSTANTIATE_TEST_SUITE_P(Singles, AnalysePlayCases,
                         testing::Values(PlayCase{"Nine", 0, "9", 1, {"1 [] 9"}},
                                         PlayCase{"FollowSingleWithTwo", 1, "2", 1, {"1 [] 15"}},
                                         PlayCase{"LoneWild", 0, "W", 0, {}},
                                         PlayCase{"FollowSingleWithWild", 1, "W", 0, {}},
                                         PlayCase{"FollowPairWithSingle", 2, "9", 0, {}},
                                         PlayCase{"FollowStraightWithSingle", 3, "9", 0, {}},
                                         PlayCase{"NegativeLastTypeReadsNoSingle", -1, "9", 0, {}}),
                         CaseName);

// A pair is read when leading or following a pair, and the wild card's field holds the natural
// card's rank. Two wild cards make no pair.
INSTANTIATE_TEST_SUITE_P(
    Pairs, AnalysePlayCases,
    testing::Values(PlayCase{"Nines", 0, "9 9", 2, {"2 [] 9 9"}},
                    PlayCase{"SevenAndWild", 0, "7 W", 2, {"2 [7] 7 7"}},
                    PlayCase{"WildFirst", 0, "W 8", 2, {"2 [8] 8 8"}},
                    // A wild card printed with the natural card's rank still gets its field.
                    PlayCase{"SevenAndWildSeven", 0, "7 W7", 2, {"2 [7] 7 7"}},
                    PlayCase{"FollowPairWithAceAndWild", 2, "A W", 2, {"2 [14] 14 14"}},
                    PlayCase{"TwoWild", 0, "W W", 0, {}},
                    PlayCase{"FollowPairWithTwoWild", 2, "W W", 0, {}},
                    PlayCase{"DifferentRanks", 0, "9 10", 0, {}},
                    PlayCase{"FollowSingleWithPair", 1, "9 9", 0, {}},
                    PlayCase{"FollowTripleWithPair", 6, "9 9", 0, {}}),
    CaseName);

// Triples of 3 to 10 come back as type 6, and triples of J up to 2 as type 8. Wild cards alone
// never make one.
INSTANTIATE_TEST_SUITE_P(
    Triples, AnalysePlayCases,
    testing::Values(PlayCase{"Fives", 0, "5 5 5", 6, {"6 [] 5 5 5"}},
                    PlayCase{"TensAndWild", 0, "10 10 W", 6, {"6 [10] 10 10 10"}},
                    PlayCase{"JacksAndWild", 0, "J J W", 8, {"8 [11] 11 11 11"}},
                    PlayCase{"TwoAndTwoWild", 0, "2 W W", 8, {"8 [15 15] 15 15 15"}},
                    PlayCase{"ThreeAndTwoWild", 0, "3 W W", 6, {"6 [3 3] 3 3 3"}},
                    PlayCase{"ThreeWild", 0, "W W W", 0, {}},
                    PlayCase{"NoTriple", 0, "5 5 6", 0, {}},
                    PlayCase{"NoTripleWithWild", 0, "5 6 W", 0, {}},
                    // Triples and fours are read whatever is to be followed.
                    PlayCase{"FollowSingleWithKings", 1, "K K K", 8, {"8 [] 13 13 13"}},
                    PlayCase{"FollowFourWithThrees", 9, "3 3 W", 6, {"6 [3] 3 3 3"}},
                    PlayCase{"FollowStraightWithQueens", 3, "Q W W", 8, {"8 [12 12] 12 12 12"}}),
    CaseName);

// Four of a kind is type 9 even when wild cards fill it, so 5 5 5 W is read as a four, not as a
// triple with a single. A triple with one single is type 7 only when the triple is 10 or lower.
// Two wild cards give one reading per natural rank that can take the triple, lowest first, with
// the other natural card as the single.
INSTANTIATE_TEST_SUITE_P(
    FoursAndTripleWithSingle, AnalysePlayCases,
    testing::Values(
        PlayCase{"FourFives", 0, "5 5 5 5", 9, {"9 [] 5 5 5 5"}},
        PlayCase{"FourOfFiveNotTripleAndSingle", 0, "5 5 5 W", 9, {"9 [5] 5 5 5 5"}},
        PlayCase{"FourFivesTwoWild", 0, "5 5 W W", 9, {"9 [5 5] 5 5 5 5"}},
        PlayCase{"FourTwosThreeWild", 0, "2 W W W", 9, {"9 [15 15 15] 15 15 15 15"}},
        PlayCase{"FourWild", 0, "W W W W", 0, {}},
        PlayCase{"TripleFiveSingleJack", 0, "5 5 5 J", 7, {"7 [] 5 5 5 11"}},
        PlayCase{"SingleBeforeTriple", 0, "J 5 5 5", 7, {"7 [] 5 5 5 11"}},
        PlayCase{"NoTripleAboveTen", 0, "J J J 5", 0, {}},
        PlayCase{"TripleFiveWithWild", 0, "5 5 7 W", 7, {"7 [5] 5 5 5 7"}},
        PlayCase{"TwoWildGiveBothTriples", 0, "5 7 W W", 7, {"7 [5 5] 5 5 5 7", "7 [7 7] 7 7 7 5"}},
        PlayCase{"TwoWildOneTripleAboveTen", 0, "5 Q W W", 7, {"7 [5 5] 5 5 5 12"}},
        PlayCase{"TwoWildNoTriple", 0, "J Q W W", 0, {}}, PlayCase{"TwoPairs", 0, "5 5 7 7", 0, {}},
        PlayCase{"ThreeRanksAndWild", 0, "5 6 7 W", 0, {}},
        PlayCase{"FollowStraightWithFour", 3, "8 8 8 8", 9, {"9 [] 8 8 8 8"}},
        PlayCase{"FollowSingleWithTripleAndSingle", 1, "5 5 5 J", 7, {"7 [] 5 5 5 11"}},
        PlayCase{"FollowTripleSinglesWithWild", 7, "9 9 3 W", 7, {"7 [9] 9 9 9 3"}}),
    CaseName);

// Straights run from 3 to A and never hold a 2. Wild cards fill gaps or extend either end, and
// each possible start gives its own reading in rising order. Five wild cards alone are no
// straight, and a duplicate rank spoils one.
INSTANTIATE_TEST_SUITE_P(
    Straights, AnalysePlayCases,
    testing::Values(
        PlayCase{"TenToAce", 0, "10 J Q K A", 3, {"3 [] 10 11 12 13 14"}},
        PlayCase{"NoTwoInStraight", 0, "J Q K A 2", 0, {}},
        PlayCase{
            "ThreeToAce", 0, "3 4 5 6 7 8 9 10 J Q K A", 3, {"3 [] 3 4 5 6 7 8 9 10 11 12 13 14"}},
        PlayCase{"ThirteenRanks", 0, "3 4 5 6 7 8 9 10 J Q K A 2", 0, {}},
        PlayCase{"OneWildInside", 0, "3 4 6 7 W", 3, {"3 [5] 3 4 5 6 7"}},
        PlayCase{"TwoWildOneStart", 0, "9 J K W W", 3, {"3 [10 12] 9 10 11 12 13"}},
        PlayCase{"TwoWildThreeStarts",
                 0,
                 "10 J Q W W",
                 3,
                 {"3 [8 9] 8 9 10 11 12", "3 [9 13] 9 10 11 12 13", "3 [13 14] 10 11 12 13 14"}},
        PlayCase{"ThreeWild", 0, "4 5 W W W", 3, {"3 [3 6 7] 3 4 5 6 7", "3 [6 7 8] 4 5 6 7 8"}},
        PlayCase{"FourWildBelowAce", 0, "A W W W W", 3, {"3 [10 11 12 13] 10 11 12 13 14"}},
        PlayCase{"FiveWild", 0, "W W W W W", 0, {}},
        PlayCase{"FollowStraight", 3, "4 5 6 7 8", 3, {"3 [] 4 5 6 7 8"}},
        PlayCase{"FollowStraightWithWild", 3, "8 9 J Q W", 3, {"3 [10] 8 9 10 11 12"}},
        PlayCase{"FollowStraightWithPairInside", 3, "4 5 6 7 8 8", 0, {}},
        PlayCase{"FollowPairRunWithStraight", 4, "3 4 5 6 7 8", 0, {}}),
    CaseName);

// Runs of pairs also stop at A. When leading, wild cards can make both runs of pairs and
// straights, and each is recorded, pair runs first.
INSTANTIATE_TEST_SUITE_P(
    PairRuns, AnalysePlayCases,
    testing::Values(
        PlayCase{"ThreeToFive", 0, "3 3 4 4 5 5", 4, {"4 [] 3 3 4 4 5 5"}},
        PlayCase{"QueenToAce", 0, "Q Q K K A A", 4, {"4 [] 12 12 13 13 14 14"}},
        PlayCase{"NoTwoInRun", 0, "K K A A 2 2", 0, {}},
        PlayCase{"OneWild", 0, "3 3 4 5 5 W", 4, {"4 [4] 3 3 4 4 5 5"}},
        PlayCase{"TwoWild", 0, "3 4 5 5 W W", 4, {"4 [3 4] 3 3 4 4 5 5"}},
        PlayCase{
            "ThreeWild", 0, "5 5 6 W W W", 4, {"4 [4 4 6] 4 4 5 5 6 6", "4 [6 7 7] 5 5 6 6 7 7"}},
        PlayCase{"FourWild",
                 0,
                 "9 9 W W W W",
                 4,
                 {"4 [7 7 8 8] 7 7 8 8 9 9", "4 [8 8 10 10] 8 8 9 9 10 10",
                  "4 [10 10 11 11] 9 9 10 10 11 11"}},
        // Three runs of pairs, then five straights; the last type found is the result.
        PlayCase{"FiveWildAndSeven",
                 0,
                 "7 W W W W W",
                 3,
                 {"4 [5 5 6 6 7] 5 5 6 6 7 7", "4 [6 6 7 8 8] 6 6 7 7 8 8",
                  "4 [7 8 8 9 9] 7 7 8 8 9 9", "3 [3 4 5 6 8] 3 4 5 6 7 8",
                  "3 [4 5 6 8 9] 4 5 6 7 8 9", "3 [5 6 8 9 10] 5 6 7 8 9 10",
                  "3 [6 8 9 10 11] 6 7 8 9 10 11", "3 [8 9 10 11 12] 7 8 9 10 11 12"}},
        PlayCase{"EightCardsFiveWild",
                 0,
                 "Q K K W W W W W",
                 4,
                 {"4 [10 10 11 11 12] 10 10 11 11 12 12 13 13",
                  "4 [11 11 12 14 14] 11 11 12 12 13 13 14 14"}},
        PlayCase{"FollowPairRun", 4, "4 4 5 5 6 6", 4, {"4 [] 4 4 5 5 6 6"}},
        // Following a run of pairs reads no straight.
        PlayCase{"FollowPairRunWithWilds",
                 4,
                 "7 W W W W W",
                 4,
                 {"4 [5 5 6 6 7] 5 5 6 6 7 7", "4 [6 6 7 8 8] 6 6 7 7 8 8",
                  "4 [7 8 8 9 9] 7 7 8 8 9 9"}},
        PlayCase{"EightPairs",
                 0,
                 "3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10",
                 4,
                 {"4 [] 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10"}}),
    CaseName);

// A run of triples holds only ranks 3 to 10. Leading needs at least three triples, while following
// a run of triples accepts a run of two.
INSTANTIATE_TEST_SUITE_P(
    TripleRuns, AnalysePlayCases,
    testing::Values(
        PlayCase{"SixCardsLeadingIsNoPlay", 0, "3 3 3 4 4 4", 0, {}},
        PlayCase{"NineCards", 0, "3 3 3 4 4 4 5 5 5", 5, {"5 [] 3 3 3 4 4 4 5 5 5"}},
        PlayCase{"FollowSixCards", 5, "4 4 4 5 5 5", 5, {"5 [] 4 4 4 5 5 5"}},
        PlayCase{"EightToTen", 0, "8 8 8 9 9 9 10 10 10", 5, {"5 [] 8 8 8 9 9 9 10 10 10"}},
        PlayCase{"NoJackInRun", 0, "9 9 9 10 10 10 J J J", 0, {}},
        PlayCase{"OneWild", 0, "3 3 4 4 4 5 5 5 W", 5, {"5 [3] 3 3 3 4 4 4 5 5 5"}},
        PlayCase{"TwoWild", 0, "6 6 7 7 8 8 8 W W", 5, {"5 [6 7] 6 6 6 7 7 7 8 8 8"}},
        PlayCase{"ThreeWild",
                 0,
                 "6 6 6 7 7 7 W W W",
                 5,
                 {"5 [5 5 5] 5 5 5 6 6 6 7 7 7", "5 [8 8 8] 6 6 6 7 7 7 8 8 8"}},
        PlayCase{"FourWild", 0, "4 4 5 5 6 W W W W", 5, {"5 [4 5 6 6] 4 4 4 5 5 5 6 6 6"}},
        PlayCase{"FiveWild", 0, "8 8 9 10 W W W W W", 5, {"5 [8 9 9 10 10] 8 8 8 9 9 9 10 10 10"}},
        PlayCase{"FollowSixCardsWithWilds", 5, "4 4 5 W W W", 5, {"5 [4 5 5] 4 4 4 5 5 5"}},
        PlayCase{"TwelveCards", 0, "3 3 3 4 4 4 5 5 5 6 6 6", 5, {"5 [] 3 3 3 4 4 4 5 5 5 6 6 6"}},
        PlayCase{"FollowTripleWithRun", 6, "3 3 3 4 4 4 5 5 5", 0, {}}),
    CaseName);

// Two triples need two singles of different ranks. A wild card used as a single stands for the
// lowest rank not otherwise in the play, 3 in these cases. Singles are listed after the triples in
// the card ranks. With five wild cards, triples-with-singles readings come first and straights
// after, so the result is 3.
INSTANTIATE_TEST_SUITE_P(
    TriplesWithSingles, AnalysePlayCases,
    testing::Values(
        PlayCase{"TwoTriplesNineKing", 0, "5 5 5 6 6 6 9 K", 7, {"7 [] 5 5 5 6 6 6 9 13"}},
        PlayCase{"TwoSinglesOfOneRank", 0, "5 5 5 6 6 6 9 9", 0, {}},
        PlayCase{"OneWild", 0, "5 5 5 6 6 9 K W", 7, {"7 [6] 5 5 5 6 6 6 9 13"}},
        PlayCase{"TwoWildOneAsSingle", 0, "5 5 6 6 6 9 W W", 7, {"7 [5 3] 5 5 5 6 6 6 9 3"}},
        // Three wild cards make a triple of 4 by themselves.
        PlayCase{"ThreeWild",
                 0,
                 "5 5 5 6 9 W W W",
                 7,
                 {"7 [4 4 4] 4 4 4 5 5 5 6 9", "7 [6 6 3] 5 5 5 6 6 6 9 3"}},
        PlayCase{"FourWild",
                 0,
                 "5 5 6 9 W W W W",
                 7,
                 {"7 [4 4 4 5] 4 4 4 5 5 5 6 9", "7 [5 6 6 3] 5 5 5 6 6 6 9 3"}},
        // Five readings of triples with singles, then three straights.
        PlayCase{"FiveWild",
                 0,
                 "5 6 9 W W W W W",
                 3,
                 {"7 [4 4 4 5 5] 4 4 4 5 5 5 6 9", "7 [5 5 6 6 3] 5 5 5 6 6 6 9 3",
                  "7 [6 6 7 7 7] 6 6 6 7 7 7 5 9", "7 [8 8 8 9 9] 8 8 8 9 9 9 5 6",
                  "7 [9 9 10 10 10] 9 9 9 10 10 10 5 6", "3 [3 4 7 8 10] 3 4 5 6 7 8 9 10",
                  "3 [4 7 8 10 11] 4 5 6 7 8 9 10 11", "3 [7 8 10 11 12] 5 6 7 8 9 10 11 12"}},
        PlayCase{
            "ThreeTriples", 0, "3 3 3 4 4 4 5 5 5 8 9 J", 7, {"7 [] 3 3 3 4 4 4 5 5 5 8 9 11"}},
        PlayCase{"NoTriplesAboveTen", 0, "10 10 10 J J J 3 4", 0, {}},
        PlayCase{"Follow", 7, "3 4 6 6 6 7 7 7", 7, {"7 [] 6 6 6 7 7 7 3 4"}},
        PlayCase{"FollowStraightWithTriples", 3, "5 5 5 6 6 6 9 K", 0, {}}),
    CaseName);

// The table holds 10 readings. Here the 10th is the last straight: that call returns false, so
// the runs of pairs before it give the result.
INSTANTIATE_TEST_SUITE_P(
    FullTable, AnalysePlayCases,
    testing::Values(
        PlayCase{"TenthReadingEndsTheLastType",
                 0,
                 "6 7 8 W W W W W",
                 4,
                 {"7 [5 5 5 6 6] 5 5 5 6 6 6 7 8", "7 [6 6 7 7 3] 6 6 6 7 7 7 8 3",
                  "7 [7 7 8 8 3] 7 7 7 8 8 8 6 3", "7 [8 8 9 9 9] 8 8 8 9 9 9 6 7",
                  "4 [5 5 6 7 8] 5 5 6 6 7 7 8 8", "4 [6 7 8 9 9] 6 6 7 7 8 8 9 9",
                  "3 [3 4 5 9 10] 3 4 5 6 7 8 9 10", "3 [4 5 9 10 11] 4 5 6 7 8 9 10 11",
                  "3 [5 9 10 11 12] 5 6 7 8 9 10 11 12", "3 [9 10 11 12 13] 6 7 8 9 10 11 12 13"}},
        PlayCase{"EleventhReadingIsNotRecorded",
                 0,
                 "7 8 9 W W W W W",
                 4,
                 {"7 [6 6 6 7 7] 6 6 6 7 7 7 8 9", "7 [7 7 8 8 3] 7 7 7 8 8 8 9 3",
                  "7 [8 8 9 9 3] 8 8 8 9 9 9 7 3", "7 [9 9 10 10 10] 9 9 9 10 10 10 7 8",
                  "4 [6 6 7 8 9] 6 6 7 7 8 8 9 9", "4 [7 8 9 10 10] 7 7 8 8 9 9 10 10",
                  "3 [3 4 5 6 10] 3 4 5 6 7 8 9 10", "3 [4 5 6 10 11] 4 5 6 7 8 9 10 11",
                  "3 [5 6 10 11 12] 5 6 7 8 9 10 11 12", "3 [6 10 11 12 13] 6 7 8 9 10 11 12 13"}}),
    CaseName);

// Natural jokers have no counter of the search: alone they are a single, two of them a pair,
// and no wild card stands for one.
INSTANTIATE_TEST_SUITE_P(NaturalJokers, AnalysePlayCases,
                         testing::Values(PlayCase{"Single", 0, "X", 1, {"1 [] 16"}},
                                         PlayCase{"FollowSingle", 1, "X", 1, {"1 [] 16"}},
                                         PlayCase{"Pair", 0, "X X", 2, {"2 [] 16 16"}},
                                         PlayCase{"WithWild", 0, "X W", 0, {}},
                                         PlayCase{"WithOtherCard", 0, "X 9", 0, {}},
                                         PlayCase{"Three", 0, "X X X", 0, {}},
                                         PlayCase{"InFour", 0, "X 5 5 5", 0, {}},
                                         PlayCase{"InFourWithWilds", 0, "X W W W", 0, {}},
                                         PlayCase{"InStraight", 0, "3 4 5 6 X", 0, {}},
                                         PlayCase{"InStraightWithWild", 0, "3 4 5 X W", 0, {}}),
                         CaseName);

// Values outside the data model. Ranks below 3 and above 16 make a set no play; a wild flag
// other than 1 is a natural card; the CardId byte does not matter.
INSTANTIATE_TEST_SUITE_P(
    OutsideTheDataModel, AnalysePlayCases,
    testing::Values(PlayCase{"RankZero", 0, "#00000001", 0, {}},
                    PlayCase{"RankTwoPrinted", 0, "#00000201", 0, {}},
                    PlayCase{"RankTwoPair", 0, "#00000201 #00000202", 0, {}},
                    PlayCase{"RankOneWithWild", 0, "#00000101 W", 0, {}},
                    PlayCase{"RankZeroInTriple", 0, "5 5 #00000004", 0, {}},
                    PlayCase{"RankZeroBesidesFour", 0, "5 5 5 #00000004", 0, {}},
                    PlayCase{"RankOneInRunOfTriples", 0, "3 3 3 4 4 4 5 5 #00000104", 0, {}},
                    PlayCase{"RankSeventeen", 0, "#00001101", 0, {}},
                    PlayCase{"RankTwoHundredInStraight", 0, "3 4 5 6 #0000C801", 0, {}},
                    PlayCase{"AllOnes", 0, "#FFFFFFFF", 0, {}},
                    PlayCase{"WildFlagTwoIsNatural", 0, "#00020501 5 5", 6, {"6 [] 5 5 5"}},
                    PlayCase{"WildFlagFifteenIsNatural", 0, "9 #000F0902", 2, {"2 [] 9 9"}},
                    PlayCase{"WildFlagTwoWithWild", 0, "#00020A01 W", 2, {"2 [10] 10 10"}},
                    PlayCase{"TopByteSet", 0, "#80000904 #FF000908", 2, {"2 [] 9 9"}},
                    PlayCase{"WildWithTopByteSet", 0, "9 #FF010704", 2, {"2 [9] 9 9"}},
                    PlayCase{"SixWild", 0, "6 7 W W W W W W", 0, {}},
                    PlayCase{"SixWildLong", 0, "3 3 4 4 5 5 6 W W W W W W", 0, {}}),
    CaseName);

// A negative type to follow leads the sequences (and reads no single or pair); an unknown
// type finds no sequence.
INSTANTIATE_TEST_SUITE_P(
    OddTypesToFollow, AnalysePlayCases,
    testing::Values(PlayCase{"NegativeLeadsStraights", -1, "3 4 5 6 7", 3, {"3 [] 3 4 5 6 7"}},
                    PlayCase{"NegativeReadsNoPair", -1, "9 9", 0, {}},
                    PlayCase{"UnknownType", 12, "3 4 5 6 7", 0, {}},
                    PlayCase{"UnknownTypeStillReadsFour", 12, "6 6 6 6", 9, {"9 [] 6 6 6 6"}},
                    PlayCase{"FollowTripleWithStraight", 6, "3 4 5 6 7", 0, {}},
                    PlayCase{"FollowBombWithStraight", 8, "3 4 5 6 7", 0, {}}),
    CaseName);

// Sizes below 1 or above 16 return 0 before anything is written, even where the hand holds 17 or
// 18 cards.
TEST(AnalysePlay, RefusesSizesThatDoNotFitAReading)
{
    const std::vector<CardValue> hand = Cards("3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 J J");
    for (int n : {0, -1, -32768, 17, 18, 1000}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        // Each refused size must leave the freshly filled table as it was.
        ScribbleReadings();
        EXPECT_EQ(AnalysePlay(0, n, hand), 0);
        EXPECT_EQ(g_nPlayInfoCount, 0);
        EXPECT_EQ(g_PlayInfo[0][kReadingType], -7) << "nothing written";
    }
    // n beyond the cards given is not read past them.
    const std::vector<CardValue> pair = Cards("9 9");
    ScribbleReadings();
    // An n of 3 over two cards is refused rather than read past the span, while the same pair with
    // n of 2 reads as a pair. With 9 W and n of 1, only the 9 is read, as a single.
    EXPECT_EQ(AnalysePlay(0, 3, std::span(pair)), 0);
    EXPECT_EQ(g_nPlayInfoCount, 0);
    EXPECT_EQ(AnalysePlay(0, 2, std::span(pair)), 2);
    // Only the first n cards are read.
    EXPECT_EQ(AnalysePlay(0, 1, Cards("9 W")), 1);
}

TEST(AnalysePlay, LeavesLaterRowsAlone)
{
    ScribbleReadings();
    // Three wild cards with 5 5 6 make two runs of pairs, so only rows 0 and 1 hold readings.
    EXPECT_EQ(AnalysePlay(0, 6, Cards("5 5 6 W W W")), 4);
    // Stops the test here if the count differs, since the row checks below assume two readings.
    ASSERT_EQ(g_nPlayInfoCount, 2);
    // Failed starts may scribble the row after the last reading; no row beyond it is written.
    for (int row = 3; row < kPlayInfoRows; ++row) {
        for (int f = 0; f < kPlayInfoFields; ++f)
            EXPECT_EQ(g_PlayInfo[row][f], -7) << "row " << row << " field " << f;
    }
    // Fields beyond the cards and the used wild fields keep what they held.
    EXPECT_EQ(g_PlayInfo[0][4], -7);
    EXPECT_EQ(g_PlayInfo[0][kReadingCards + 6], -7);
}

// Sixteen cards is the largest size read: four triples from 3 to 6, singles 7, 8 and 9, and a wild
// card. The wild card stands for 10, the lowest rank not already in the play.
TEST(AnalysePlay, SixteenCardsFillTheLastField)
{
    ScribbleReadings();
    const std::vector<CardValue> cards = Cards("3 3 3 4 4 4 5 5 5 6 6 6 7 8 9 W");
    // Type 7, triples with singles, is the only reading.
    EXPECT_EQ(AnalysePlay(0, 16, cards), 7);
    EXPECT_EQ(Readings(16, 1),
              (std::vector<std::string>{"7 [10] 3 3 3 4 4 4 5 5 5 6 6 6 7 8 9 10"}));
    // The sixteenth card rank, the 10 the wild card stood for, sits in the final field of the row.
    EXPECT_EQ(g_PlayInfo[0][kPlayInfoFields - 1], 10);
    EXPECT_EQ(rules_check::AnalysisError(7, 16, cards), "");
}

} // namespace
