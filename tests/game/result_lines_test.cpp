// The texts of the game result: level titles, amounts, bombs, hall of fame entries, money labels
// and every line of the score board, as tables of cases.
#include "game/score/result_lines.h"
#include "state/seats.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

// Lets gtest print a QString as its quoted text when an expectation fails. gtest finds this
// overload by argument-dependent lookup, because QString is in the global namespace.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Writes u as eight bytes, least significant first, at b[at] to b[at+7]; for example 300 puts 0x2C
// at b[at], 0x01 at b[at+1] and zero in the other six bytes. The caller must keep at+7 inside the
// block.
void PutLe64(InstructionBlock &b, int at, std::uint64_t u)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = std::uint8_t(u >> (8 * i));
}

// One seat's result as a test describes it. The defaults are a loser of nothing at seat bit 1,
// with no cap, note, whole hand or doubling.
struct Row
{
    int seatBit = 1;
    bool won = false;
    double subtotal = 0;
    double finalScore = 0;
    bool cap = false;
    bool note = false;
    int percent = 0;
    bool wholeHand = false;
    bool vexarDouble = false;
};

// Lays a Row out as a result block at the offsets the result code reads. Amounts pass through
// std::uint64_t, so any fraction is dropped before they are stored. Every block built here carries
// 9 in byte 3.
InstructionBlock Block(const Row &r)
{
    InstructionBlock b;
    b[3] = 9;
    b[kResultSeatByte] = std::uint8_t(r.seatBit);
    b[kResultWonByte] = r.won ? 1 : 0;
    PutLe64(b, kResultSubtotalByte, std::uint64_t(r.subtotal));
    PutLe64(b, kResultFinalByte, std::uint64_t(r.finalScore));
    b[kResultCapByte] = r.cap ? 1 : 0;
    b[kResultNoteFlagByte] = r.note ? 1 : 0;
    b[kResultPercentByte] = std::uint8_t(r.percent);
    b[kResultWholeHandByte] = r.wholeHand ? 1 : 0;
    b[kResultVexarDoubleByte] = r.vexarDouble ? 1 : 0;
    return b;
}

// Builds an expected list from UTF-8 literals, so the Chinese lines in this file compare as the
// text they spell.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines)
        out << QString::fromUtf8(line);
    return out;
}

// The two separator lines of the score board: 21 dashes around the multiple, and 11 dashes before
// the flags.
const char *const kLong = "---------------------";
const char *const kShort = "-----------";

// Pins the own seat's bit to 1 so that each test sees the fixed mapping from seat bit to screen
// position. TearDown puts the global back so later tests see it unchanged.
class ResultLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = g_Seats[0].SeatBit;
        g_Seats[0].SeatBit = 1; // seat bit 1 is screen position 0, 2 is 1, 4 is 2, 8 is 3
    }
    void TearDown() override { g_Seats[0].SeatBit = saved_; }

private:
    std::uint8_t saved_ = 0;
};

// --- Single texts ---

TEST(ResultTexts, LevelTitlesInChineseNumerals)
{
    // Levels 1 to 40 are spelled out. Zero, negative numbers and anything above 40 give an empty
    // title.
    const std::pair<int, const char *> cases[] = {
        {0, ""},          {1, "第一级"},      {2, "第二级"},
        {9, "第九级"},    {10, "第十级"},     {11, "第十一级"},
        {19, "第十九级"}, {20, "第二十级"},   {21, "第二十一级"},
        {30, "第三十级"}, {35, "第三十五级"}, {40, "第四十级"},
        {41, ""},         {255, ""},          {-1, ""},
    };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(LevelText(n), QString::fromUtf8(text)) << n;
}

// Whole amounts up to 999999999999999 print in plain digits. From 1e15 upward they switch to an
// exponent form with at most 15 significant digits, so 2^64-1 prints as 1.84467440737096E+19. A
// fraction such as 2.5 is kept.
TEST(ResultTexts, AmountsArePlainDecimalWholeBelowTenToTheFifteen)
{
    EXPECT_EQ(AmountText(0), QStringLiteral("0"));
    EXPECT_EQ(AmountText(250), QStringLiteral("250"));
    EXPECT_EQ(AmountText(-250), QStringLiteral("-250"));
    EXPECT_EQ(AmountText(999999999999999.0), QStringLiteral("999999999999999"));
    EXPECT_EQ(AmountText(1e15), QStringLiteral("1E+15"));
    EXPECT_EQ(AmountText(18446744073709551615.0), QStringLiteral("1.84467440737096E+19"));
    EXPECT_EQ(AmountText(2.5), QStringLiteral("2.5"));
}

// Leading spaces are skipped and the longest number at the start is read, so "12x" gives 12. Text
// that starts with no digit gives 0.
TEST(ResultTexts, LeadingNumberReadsWhatTheTextStartsWith)
{
    const std::pair<const char *, double> cases[] = {
        {"2", 2}, {" 3", 3}, {"12x", 12}, {"1.5", 1.5}, {"-4", -4}, {"", 0}, {"x2", 0}, {".", 0},
    };
    for (const auto &[text, n] : cases)
        EXPECT_EQ(LeadingNumber(QString::fromUtf8(text)), n) << text;
}

// Each entry is count * 256 + rank; for example 4*256+14 = 1038 is four aces. Rank 15 is written
// "2". Three-card bombs are always ×2. Four-card bombs are ×4 for J, A and 2 and ×2 for 7 and 10.
TEST(ResultTexts, BombLinesNameCardsRankAndMultiplier)
{
    const std::pair<int, const char *> cases[] = {
        {3 * 256 + 11, "3张J炸  ×2"}, {4 * 256 + 14, "4张A炸  ×4"}, {4 * 256 + 7, "4张7炸  ×2"},
        {3 * 256 + 15, "3张2炸  ×2"}, {4 * 256 + 11, "4张J炸  ×4"}, {4 * 256 + 10, "4张10炸  ×2"},
        {3 * 256 + 14, "3张A炸  ×2"}, {4 * 256 + 15, "4张2炸  ×4"},
    };
    for (const auto &[entry, text] : cases)
        EXPECT_EQ(BombLine(entry), QString::fromUtf8(text)) << entry;
}

// The win flag gives the sign, and a loss of 0 prints "0", not "-0". A kind of 1 is labelled 金币;
// both 2 and 0 are labelled 金条.
TEST(ResultTexts, HallOfFameEntriesAndMoneyLabels)
{
    EXPECT_EQ(GradeText(true, 600), QStringLiteral("600"));
    EXPECT_EQ(GradeText(false, 250), QStringLiteral("-250"));
    EXPECT_EQ(GradeText(false, 0), QStringLiteral("0"));
    EXPECT_EQ(GradeText(true, 0), QStringLiteral("0"));
    EXPECT_EQ(MoneyLabelText(100, 1), QStringLiteral("100金币"));
    EXPECT_EQ(MoneyLabelText(0, 2), QStringLiteral("0金条"));
    EXPECT_EQ(MoneyLabelText(0, 0), QStringLiteral("0金条"));
}

// This test has no fixture, so it saves and restores the seat bit itself. The seat byte 0xF4 keeps
// only its low bits, 4, which with the own bit 1 is position 2. A card count of 200 reads as 17,
// and all ones reads as the unsigned value 2^64-1.
TEST(ResultFields, SeatCardsAndAmountsAreBounded)
{
    InstructionBlock b;
    b[kResultSeatByte] = 0xF4; // only the low four bits name the seat
    b[kResultCardCountByte] = 200;
    PutLe64(b, kResultFinalByte, ~std::uint64_t(0));
    const std::uint8_t saved = g_Seats[0].SeatBit;
    g_Seats[0].SeatBit = 1;
    EXPECT_EQ(ResultPosition(b), 2);
    g_Seats[0].SeatBit = saved;
    EXPECT_EQ(ResultCardCount(b), 17);
    EXPECT_EQ(ResultFinal(b), 18446744073709551615.0);
    b[kResultWonByte] = 2;
    EXPECT_FALSE(ResultWon(b)) << "only 1 is a win";
}

// --- The score board ---

// The lines of a seat's amounts: everything after the seat's lines of the first steps.
QStringList Amounts(const ScoreBoardLists &lists, int p, int headLines)
{
    // Lists 0 to 3 belong to screen positions 0 to 3. p indexes them directly, and headLines is
    // the number of leading lines to skip.
    return lists[std::size_t(p)].mid(headLines);
}

// One board case: the row put at position 2, the multiple and its text, the expected amount lines
// after the head, and the expected final list.
struct AmountCase
{
    std::string name;
    Row row;
    // In these cases a multiple is in force only when it is non-zero and its text does not read as
    // 0. The line then shows the text's number, not the multiple, so multiple 1 with text "3"
    // prints ×3.
    std::int32_t wealthMultiple = 0;
    const char *wealthText = "1";
    QStringList breakdown; // after the head lines
    QStringList finalLine;
};

void PrintTo(const AmountCase &c, std::ostream *os)
{
    *os << c.name;
}

// Combines the seat-bit fixture with the case parameter.
class ScoreBoardAmounts : public ResultLines, public ::testing::WithParamInterface<AmountCase>
{};

// The other three seats stay default losers at their own bits, so only position 2's lists depend
// on the case.
TEST_P(ScoreBoardAmounts, AreComposedAsTheSeatsBlockSays)
{
    const AmountCase &c = GetParam();
    std::array<InstructionBlock, 4> rows;
    for (int s = 0; s < 4; ++s)
        rows[std::size_t(s)] = Block(Row{.seatBit = 1 << s});
    Row row = c.row;
    row.seatBit = 4; // position 2
    rows[2] = Block(row);
    ScoreBoardInput in;
    in.wealthMultiple = c.wealthMultiple;
    in.wealthText = QString::fromUtf8(c.wealthText);
    in.note = QStringLiteral("春天");
    // With Vexar at position 3, position 2's head carries an empty line where the Vexar line would
    // go, which keeps its head at seven lines.
    in.vexarPos = 3;
    const ScoreBoardLists lists = BuildScoreBoard(rows, in);
    // Initial and empty line, the stake, the seat's line and Vexar line, two for the flag.
    EXPECT_EQ(Amounts(lists, 2, 7), c.breakdown);
    // Lists 4 to 7 hold each position's final line, so list 6 belongs to position 2. A winner's
    // final line says 最终分 and a loser's says 总分.
    EXPECT_EQ(lists[6], c.finalLine);
}

// In the expected lists a winner has three empty lines before its closing total and a loser has
// four. A capped winner with a note shows 封顶 and the note with its percent in those places.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreBoardAmounts,
    ::testing::Values(
        AmountCase{"WinnerWithWealthMultiple",
                   {.won = true, .subtotal = 300, .finalScore = 600},
                   2,
                   "2",
                   L({"", kLong, "小计： 300金币", "财富加倍 ×2", kLong, "总分：600金币", kShort,
                      "", "", "", "总分：600金币"}),
                   L({"最终分：600金币"})},
        AmountCase{"LoserWithWealthMultiple",
                   {.subtotal = 100, .finalScore = 300},
                   1,
                   "3",
                   L({"", kLong, "小计：- 100金币", "财富加倍 ×3", kLong, "总分：- 300金币", kShort,
                      "", "", "", "", "总分：- 300金币"}),
                   L({"总分：- 300金币"})},
        AmountCase{"LoserOfNothingWithWealthMultiple",
                   {},
                   1,
                   "3",
                   L({"", kLong, "小计：0金币", "财富加倍 ×3", kLong, "总分： 0金币", kShort, "",
                      "", "", "", "总分： 0金币"}),
                   L({"总分： 0金币"})},
        AmountCase{"WinnerWithoutMultiple",
                   {.won = true, .subtotal = 300, .finalScore = 300},
                   0,
                   "1",
                   L({"", "总分：300金币", kShort, "", "", "", "总分：300金币"}),
                   L({"最终分：300金币"})},
        AmountCase{"LoserOf250",
                   {.subtotal = 250, .finalScore = 250},
                   0,
                   "1",
                   L({"", "总分：- 250金币", kShort, "", "", "", "", "总分：- 250金币"}),
                   L({"总分：- 250金币"})},
        AmountCase{"LoserOfNothing",
                   {},
                   0,
                   "1",
                   L({"", "总分： 0金币", kShort, "", "", "", "", "总分： 0金币"}),
                   L({"总分： 0金币"})},
        AmountCase{"CappedWinnerWithNote",
                   {.won = true,
                    .subtotal = 5000,
                    .finalScore = 4000,
                    .cap = true,
                    .note = true,
                    .percent = 80},
                   0,
                   "1",
                   L({"", "总分：5000金币", kShort, "封顶", "", "春天80%", "", "总分：4000金币"}),
                   L({"最终分：4000金币"})},
        AmountCase{"ANoteFlagOfALoserIsNotShown",
                   {.subtotal = 10, .finalScore = 10, .note = true, .percent = 80},
                   0,
                   "1",
                   L({"", "总分：- 10金币", kShort, "", "", "", "", "总分：- 10金币"}),
                   L({"总分：- 10金币"})},
        // No multiple in force: the total is the subtotal even when the text is empty or stale.
        AmountCase{"EmptyWealthTextWithoutMultiple",
                   {.won = true, .subtotal = 70, .finalScore = 70},
                   0,
                   "",
                   L({"", "总分：70金币", kShort, "", "", "", "总分：70金币"}),
                   L({"最终分：70金币"})},
        AmountCase{"StaleWealthTextWithoutMultiple",
                   {.subtotal = 70, .finalScore = 70},
                   0,
                   "4",
                   L({"", "总分：- 70金币", kShort, "", "", "", "", "总分：- 70金币"}),
                   L({"总分：- 70金币"})},
        AmountCase{"AMultipleWhoseTextIsZeroIsNotInForce",
                   {.won = true, .subtotal = 70, .finalScore = 70},
                   2,
                   "0",
                   L({"", "总分：70金币", kShort, "", "", "", "总分：70金币"}),
                   L({"最终分：70金币"})}),
    [](const auto &info) { return info.param.name; });

// The stake is read big-endian from bytes 8 to 11 of the fourth block: 00 00 01 2C = 300. The 0x7F
// put into the first block shows that earlier blocks' stake bytes are not read.
TEST_F(ResultLines, TheHeadOfEveryListHoldsCashStakeSeatFlagsAndBombs)
{
    std::array<InstructionBlock, 4> rows;
    for (int s = 0; s < 4; ++s)
        rows[std::size_t(s)] = Block(Row{.seatBit = 1 << s, .won = s == 3});
    // Position 1 plays the whole hand and is doubled by Vexar, which adds 包牌 and Vexar打的 lines
    // that the other heads lack.
    rows[1] = Block(Row{.seatBit = 2, .wholeHand = true, .vexarDouble = true});
    // The stake of the block that completes the four, most significant byte first.
    rows[0][8] = 0x7F;
    for (int i = 8; i < 12; ++i)
        rows[3][i] = std::uint8_t(i == 10 ? 0x01 : 0);
    rows[3][11] = 0x2C; // 0x0000012C = 300
    ScoreBoardInput in;
    in.initialCash = {QStringLiteral("1000金币"), QStringLiteral("20金条"), QString(),
                      QStringLiteral("5金币")};
    in.vexarPos = 3;
    // The first value is the bomb count and the entries follow. Each list shows the bombs after an
    // empty line.
    in.bombs = {2, 3 * 256 + 11, 4 * 256 + 14};
    const ScoreBoardLists lists = BuildScoreBoard(rows, in);

    EXPECT_EQ(lists[0].mid(0, 9),
              L({"初始：1000金币", "", "房间底金：300金币", "", "", "", "", "", "3张J炸  ×2"}));
    EXPECT_EQ(lists[1].mid(0, 12), L({"初始：20金条", "", "房间底金：300金币", "", "", "", "包牌 ",
                                      "", "Vexar打的 ×2", "", "3张J炸  ×2", "4张A炸  ×4"}));
    // An empty initial cash still produces the 初始： label.
    EXPECT_EQ(lists[2].mid(0, 3), L({"初始：", "", "房间底金：300金币"}));
    EXPECT_EQ(lists[3].mid(0, 10), L({"初始：5金币", "", "房间底金：300金币", "", "Vexar", "", "",
                                      "", "3张J炸  ×2", "4张A炸  ×4"}));
    // Each position gets exactly one final line.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(lists[std::size_t(p + 4)].size(), 1) << p;
}

// With no bombs the head is 7 lines and a loser of nothing without a multiple has 8 amount lines,
// 15 in all.
TEST_F(ResultLines, WithoutBombsNoBombLineNorItsEmptyLineAppears)
{
    std::array<InstructionBlock, 4> rows;
    for (int s = 0; s < 4; ++s)
        rows[std::size_t(s)] = Block(Row{.seatBit = 1 << s});
    const ScoreBoardLists lists = BuildScoreBoard(rows, ScoreBoardInput{});
    // Head: 2 + stake + 4 seat lines; amounts of a loser of 0 without multiple: 8.
    EXPECT_EQ(lists[0].size(), 7 + 8);
    for (const QStringList &list : lists)
        for (const QString &line : list)
            EXPECT_FALSE(line.contains(QStringLiteral("炸"))) << line.toStdString();
}

// The count in bombs[0] is limited to 17 entries, so 30000 prints 17 lines. A negative count
// prints none.
TEST_F(ResultLines, ABombCountBeyondTheListReadsOnlyTheSeventeenEntries)
{
    std::array<InstructionBlock, 4> rows;
    for (int s = 0; s < 4; ++s)
        rows[std::size_t(s)] = Block(Row{.seatBit = 1 << s});
    ScoreBoardInput in;
    in.bombs.fill(3 * 256 + 12);
    in.bombs[0] = 30000;
    const ScoreBoardLists lists = BuildScoreBoard(rows, in);
    EXPECT_EQ(lists[0].count(QStringLiteral("3张Q炸  ×2")), 17);
    in.bombs[0] = -5;
    EXPECT_EQ(BuildScoreBoard(rows, in)[0].count(QStringLiteral("3张Q炸  ×2")), 0);
}

// All four blocks name seat bit 2, which is position 1. Their final lines pile up in list 5 in
// block order, and position 0, named by no block, keeps only its three head lines: initial, empty
// and stake.
TEST_F(ResultLines, BlocksNamingOneSeatTwiceAddToThatSeatsLists)
{
    std::array<InstructionBlock, 4> rows;
    for (int s = 0; s < 4; ++s)
        rows[std::size_t(s)] = Block(Row{.seatBit = 2, .finalScore = double(s)});
    const ScoreBoardLists lists = BuildScoreBoard(rows, ScoreBoardInput{});
    EXPECT_EQ(lists[5], L({"总分： 0金币", "总分：- 1金币", "总分：- 2金币", "总分：- 3金币"}));
    EXPECT_EQ(lists[4].size(), 0);
    EXPECT_EQ(lists[0].size(), 3) << "a seat no block names gets only the head";
}

} // namespace
