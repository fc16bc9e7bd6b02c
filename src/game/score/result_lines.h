#pragma once
// The texts of the game result: the fields of a seat's result block, and the score board's lines,
// the hall of fame's entries and the level and money labels they make. Pure functions of the
// blocks and the table's values, so each line can be checked on its own.
#include "protocol/instruction_block.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// --- Fields of a seat result block (instruction 9) ---

inline constexpr int kResultSeatByte = 6;
inline constexpr int kResultNoteFlagByte = 13;
inline constexpr int kResultUnitByte = 15;
inline constexpr int kResultCardCountByte = 16;
inline constexpr int kResultFirstCardByte = 20;
inline constexpr int kResultLevelByte = 75;
inline constexpr int kResultWonByte = 90;
inline constexpr int kResultSubtotalByte = 91;
inline constexpr int kResultFinalByte = 99;
inline constexpr int kResultWholeHandByte = 108;
inline constexpr int kResultVexarDoubleByte = 109;
inline constexpr int kResultPercentByte = 110;
inline constexpr int kResultCapByte = 111;
inline constexpr int kResultNoteFirstByte = 113;
inline constexpr int kResultNoteLastByte = 132;
// A hand holds at most 17 cards, whatever the block's count says.
inline constexpr int kResultMaxCards = 17;

// Screen position of the block's seat (the low four bits of the seat byte).
int ResultPosition(const InstructionBlock &msg);
bool ResultWon(const InstructionBlock &msg);
// The subtotal and the final score, unsigned 64-bit amounts in coins.
double ResultSubtotal(const InstructionBlock &msg);
double ResultFinal(const InstructionBlock &msg);
// The cards left in the seat's hand, 0..17.
int ResultCardCount(const InstructionBlock &msg);
// The winner's note, bytes 113..132.
QString ResultNote(const InstructionBlock &msg);

// --- Texts ---

// "第" n in Chinese numerals "级" for n = 1..40 ("第一级", "第十一级", "第四十级"); empty for
// any other n.
QString LevelText(int n);

// An amount as plain decimal text without separators: a whole number below 10^15 in full, a
// larger one or one with a fraction in 15 significant digits.
QString AmountText(double amount);

// The number a text starts with (blanks skipped, then an optional sign, digits and a fraction);
// 0 when it starts with none.
double LeadingNumber(const QString &text);

// One bomb of the hand, entry = cards * 256 + rank: "3张J炸  ×2", "4张A炸  ×4".
QString BombLine(int entry);

// The hall of fame's entry for one seat's game: the final score, with "-" in front for a loss
// that is not 0.
QString GradeText(bool won, double finalScore);

// The seat's money label: the coins, then "金币" when the unit byte is 1, else "金条".
QString MoneyLabelText(double coins, int unitByte);

// What the score board is built from besides the four blocks.
struct ScoreBoardInput
{
    // Cash(p)'s caption before the result.
    std::array<QString, 4> initialCash;
    int vexarPos = 0;
    // g_Bombs: element 0 the count, then the entries.
    std::array<int, 18> bombs{};
    // isWealthMutiple and g_sWealthText.
    std::int32_t wealthMultiple = 0;
    QString wealthText;
    // g_sResultNote.
    QString note;
};

using ScoreBoardLists = std::array<QStringList, 8>;

// The eight lists of the score board for the four blocks in arrival order: State(p) the
// breakdown of screen position p, State(p + 4) its final line. The stake is read from the last
// block.
ScoreBoardLists BuildScoreBoard(const std::array<InstructionBlock, 4> &rows,
                                const ScoreBoardInput &in);
