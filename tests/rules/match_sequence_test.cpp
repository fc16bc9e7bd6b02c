/*
 * Checks MatchSequence. It searches rank counters for each placement of a sequence shape and
 * appends one reading per start to the shared g_PlayInfo table. Each test first fills the table
 * with -7 through ScribbleReadings and sets g_nPlayInfoCount, so unwritten fields and rows stay
 * recognisable. Afterwards it checks the count, the rows, and that the counters passed by
 * reference hold their starting values again. The refusal cases run the same call over shapes and
 * counters the search must reject without writing.
 */
#include "rules/play_recognition.h"

#include "card_notation.h"
#include "rules/cards.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using rules_test::ScribbleReadings;

// One natural 7 and five wild cards.
RankCounters SevenAndFiveWild()
{
    // Index 0 counts wild cards; each other index counts natural cards of that rank.
    RankCounters c{};
    c[0] = 5;
    c[7] = 1;
    return c;
}

TEST(MatchSequence, AppendsOneReadingPerStartAndRestoresTheCounters)
{
    ScribbleReadings();
    g_nPlayInfoCount = 2;
    RankCounters c = SevenAndFiveWild();
    // A six-card straight with top rank 14, one 7 and five wild cards fits at starts 3 through 7.
    // That is five readings, so the count goes from 2 to 7 and the call returns true.
    EXPECT_TRUE(MatchSequence(PlayStraight, 6, 1, 0, 6, 14, c));
    EXPECT_EQ(c, SevenAndFiveWild());
    EXPECT_EQ(g_nPlayInfoCount, 7);
    EXPECT_EQ(g_PlayInfo[1][0], -7) << "earlier rows are not touched";
    EXPECT_EQ(
        rules_test::Readings(6, 5),
        (std::vector<std::string>{
            "-7 [-7 -7 -7 -7 -7] -7 -7 -7 -7 -7 -7", "-7 [-7 -7 -7 -7 -7] -7 -7 -7 -7 -7 -7",
            "3 [3 4 5 6 8] 3 4 5 6 7 8", "3 [4 5 6 8 9] 4 5 6 7 8 9", "3 [5 6 8 9 10] 5 6 7 8 9 10",
            "3 [6 8 9 10 11] 6 7 8 9 10 11", "3 [8 9 10 11 12] 7 8 9 10 11 12"}));
}

TEST(MatchSequence, TenthReadingEndsTheSearchWithFalse)
{
    ScribbleReadings();
    // Only three rows are free, and starts 3, 4 and 5 fill rows 7 to 9. With the table full at 10,
    // the search stops and returns false.
    g_nPlayInfoCount = 7;
    RankCounters c = SevenAndFiveWild();
    EXPECT_FALSE(MatchSequence(PlayStraight, 6, 1, 0, 6, 14, c));
    EXPECT_EQ(c, SevenAndFiveWild());
    EXPECT_EQ(g_nPlayInfoCount, 10);
    EXPECT_EQ(rules_test::Describe(g_PlayInfo[9], 6, 5), "3 [5 6 8 9 10] 5 6 7 8 9 10");
}

TEST(MatchSequence, FindingNothingIsFalse)
{
    ScribbleReadings();
    g_nPlayInfoCount = 0;
    RankCounters c{};
    c[5] = 3;
    c[6] = 3; // two triples: no straight, one run of triples
    // Neither triple can join a straight, so no row is written. The same counters read as a run of
    // two triples with top rank 10 give one reading.
    EXPECT_FALSE(MatchSequence(PlayStraight, 6, 1, 0, 6, 14, c));
    EXPECT_EQ(g_nPlayInfoCount, 0);
    EXPECT_TRUE(MatchSequence(PlayTripleRun, 6, 3, 0, 2, 10, c));
    EXPECT_EQ(g_nPlayInfoCount, 1);
}

struct ShapeCase
{
    const char *what;
    // The arguments of MatchSequence in call order; count is the g_nPlayInfoCount set before the
    // call.
    int n, group, attachment, units, topRank, count;
    RankCounters c;
};

// Names the case by its what text in gtest output.
void PrintTo(const ShapeCase &s, std::ostream *os)
{
    *os << s.what;
}

class MatchSequenceRefuses : public testing::TestWithParam<ShapeCase>
{};

// Shapes whose cards would not fit a reading, or counters that do not hold the n cards, are
// searched no further: nothing is written, the counters stay as they were.
TEST_P(MatchSequenceRefuses, WritesNothing)
{
    const ShapeCase &s = GetParam();
    ScribbleReadings();
    g_nPlayInfoCount = s.count;
    RankCounters c = s.c;
    EXPECT_FALSE(MatchSequence(PlayStraight, s.n, s.group, s.attachment, s.units, s.topRank, c));
    EXPECT_EQ(g_nPlayInfoCount, s.count);
    EXPECT_EQ(c, s.c);
    // Every field of every row must still hold the -7 the table was filled with.
    for (const PlayReading &row : g_PlayInfo) {
        for (std::int32_t f : row)
            ASSERT_EQ(f, -7);
    }
}

constexpr RankCounters kFiveToNine{0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
constexpr RankCounters kSeventeen{0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 1};

INSTANTIATE_TEST_SUITE_P(
    Shapes, MatchSequenceRefuses,
    testing::Values(ShapeCase{"no units", 5, 1, 0, 0, 14, 0, kFiveToNine},
                    ShapeCase{"no group", 5, 0, 0, 5, 14, 0, kFiveToNine},
                    ShapeCase{"two singles a group", 5, 1, 2, 5, 14, 0, kFiveToNine},
                    ShapeCase{"negative attachment", 5, 1, -1, 5, 14, 0, kFiveToNine},
                    ShapeCase{"units not making n", 5, 1, 0, 4, 14, 0, kFiveToNine},
                    ShapeCase{"top rank past the counters", 5, 1, 0, 5, 16, 0, kFiveToNine},
                    ShapeCase{"17 cards", 17, 1, 0, 17, 14, 0, kSeventeen},
                    ShapeCase{"negative n", -5, 1, 0, -5, 14, 0, kFiveToNine},
                    ShapeCase{"table full", 5, 1, 0, 5, 14, 10, kFiveToNine},
                    ShapeCase{"count negative", 5, 1, 0, 5, 14, -1, kFiveToNine},
                    ShapeCase{"counters hold 4 cards", 5, 1, 0, 5, 14, 0,
                              RankCounters{0, 0, 0, 0, 0, 1, 1, 1, 1}},
                    ShapeCase{"a card of rank 2 printed", 5, 1, 0, 5, 14, 0,
                              RankCounters{0, 0, 1, 0, 0, 1, 1, 1, 1}},
                    ShapeCase{"six wild cards", 6, 1, 0, 6, 14, 0,
                              RankCounters{6, 0, 0, 0, 0, 0, 0, 0, 0}},
                    ShapeCase{"negative counter", 5, 1, 0, 5, 14, 0,
                              RankCounters{1, 0, 0, 0, 0, 1, 1, 1, 1, 2, -1}}));

} // namespace
