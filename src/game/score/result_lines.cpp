/*
 * Turns seat result blocks and table values into the score board's text. The field readers decode
 * a block's seat, win flag, amounts, card count and note. The text helpers format levels, amounts,
 * bombs, grades and money labels. BuildScoreBoard writes the eight lists in fixed steps: initial
 * cash per position, the stake on all four breakdowns, each seat's flags, the bomb lines on all
 * four, then each seat's amounts. The amounts step writes breakdown lines to list p and the final
 * line to list p + 4.
 */
#include "game/score/result_lines.h"

#include "game/seats/player_info.h"
#include "rules/seat_position.h"
#include "state/seats.h"

#include <QLatin1Char>
#include <QLatin1String>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

const QString kLongRule = QString(21, QLatin1Char('-'));
const QString kShortRule = QString(11, QLatin1Char('-'));
const QString kCoinUnit = QStringLiteral("金币");

// Callers pass 1..40. Worked cases: 7 gives one digit, 11 gives ten then one (no leading one), 25
// gives two, ten, five, and 40 gives four and ten with no units digit.
QString ChineseNumeral(int n)
{
    static const QString kDigits = QStringLiteral("一二三四五六七八九");
    const QString ten = QStringLiteral("十");
    if (n < 10)
        return kDigits.mid(n - 1, 1);
    const int tens = n / 10;
    const int units = n % 10;
    return (tens > 1 ? kDigits.mid(tens - 1, 1) : QString()) + ten +
           (units > 0 ? kDigits.mid(units - 1, 1) : QString());
}

QString BombRankText(int rank)
{
    // Ranks 11..15 map to J, Q, K, A and 2 in that order, so 14 gives "A"; any other rank is
    // printed as its number.
    static const char *const kFaces[] = {"J", "Q", "K", "A", "2"};
    if (rank >= 11 && rank <= 15)
        return QLatin1String(kFaces[rank - 11]);
    return QString::number(rank);
}

void AddToEveryBoardList(ScoreBoardLists &lists, const QString &line)
{
    for (int p = 0; p < 4; ++p)
        lists[std::size_t(p)] << line;
}

// Steps of one row that come before the bombs: the cards' owner, the Vexar and the two flags.
void AddSeatFlags(QStringList &list, const InstructionBlock &row, bool vexar)
{
    list << QString() << (vexar ? QStringLiteral("Vexar") : QString());
    // Each flag pushes a blank line and then its text, or a second blank when the whole-hand flag
    // is off.
    if (row[kResultWholeHandByte] == 1)
        list << QString() << QStringLiteral("包牌 ");
    else
        list << QString() << QString();
    // The double flag adds its two lines only when set; otherwise it adds nothing.
    if (row[kResultVexarDoubleByte] == 1)
        list << QString() << QStringLiteral("Vexar打的 ×2");
}

void AddSeatAmounts(ScoreBoardLists &lists, const InstructionBlock &row, const ScoreBoardInput &in)
{
    const int p = ResultPosition(row);
    QStringList &breakdown = lists[std::size_t(p)];
    QStringList &finalLine = lists[std::size_t(p + 4)];
    const bool won = ResultWon(row);
    const double multiplier = LeadingNumber(in.wealthText);
    // A multiple applies only when the wealth flag is set and the text starts with a non-zero
    // number; a text starting with 3 turns a subtotal of 100 into a total of 300.
    const bool wealth = in.wealthMultiple != 0 && multiplier != 0;
    const double s = ResultSubtotal(row);

    breakdown << QString();
    if (wealth) {
        // The subtotal shows a space for a win, "- " for a non-zero loss and no sign for a zero
        // loss.
        const QString sign = won ? QStringLiteral(" ") : s != 0 ? QStringLiteral("- ") : QString();
        breakdown << kLongRule << QStringLiteral("小计：") + sign + AmountText(s) + kCoinUnit
                  << QStringLiteral("财富加倍 ×") + in.wealthText << kLongRule;
    }
    // Without a multiple in force the total is the subtotal, whatever the text holds.
    const double t = wealth ? s * multiplier : s;
    // The total's sign differs from the subtotal's: a win gets none, a zero loss gets a space.
    const QString totalSign = won ? QString() : t != 0 ? QStringLiteral("- ") : QStringLiteral(" ");
    breakdown << QStringLiteral("总分：") + totalSign + AmountText(t) + kCoinUnit << kShortRule;
    breakdown << (row[kResultCapByte] == 1 ? QStringLiteral("封顶") : QString());

    const double f = ResultFinal(row);
    if (won) {
        // With the note flag set, the winner's line is the note followed by the percent byte and
        // "%", e.g. a byte of 20 gives note + "20%".
        if (row[kResultNoteFlagByte] == 1)
            breakdown << QString()
                      << in.note + QString::number(row[kResultPercentByte]) + QLatin1Char('%')
                      << QString();
        else
            breakdown << QString() << QString();
        breakdown << QStringLiteral("总分：") + AmountText(f) + kCoinUnit;
        finalLine << QStringLiteral("最终分：") + AmountText(f) + kCoinUnit;
    } else {
        // A loser's final line goes to both the breakdown and the final list, with "- " only for a
        // non-zero amount.
        breakdown << QString() << QString() << QString();
        const QString line = QStringLiteral("总分：") +
                             (f != 0 ? QStringLiteral("- ") : QStringLiteral(" ")) + AmountText(f) +
                             kCoinUnit;
        breakdown << line;
        finalLine << line;
    }
}

} // namespace

int ResultPosition(const InstructionBlock &msg)
{
    // Only the low four bits name the seat; ScreenPosition turns that seat into a screen position.
    return ScreenPosition(msg[kResultSeatByte] & 0x0F);
}

bool ResultWon(const InstructionBlock &msg)
{
    return msg[kResultWonByte] == 1;
}

double ResultSubtotal(const InstructionBlock &msg)
{
    return ReadLE64(msg, kResultSubtotalByte);
}

double ResultFinal(const InstructionBlock &msg)
{
    return ReadLE64(msg, kResultFinalByte);
}

int ResultCardCount(const InstructionBlock &msg)
{
    // A count above 17 is capped, so 20 reads 17 cards.
    return std::min<int>(msg[kResultCardCountByte], kResultMaxCards);
}

QString ResultNote(const InstructionBlock &msg)
{
    return GbkText(msg, kResultNoteFirstByte, kResultNoteLastByte);
}

QString LevelText(int n)
{
    if (n < 1 || n > 40)
        return {};
    return QStringLiteral("第") + ChineseNumeral(n) + QStringLiteral("级");
}

QString AmountText(double amount)
{
    // 1234.0 prints as "1234" and 2.5 as "2.5"; infinities, NaN and amounts of 10^15 or more take
    // the 15-digit form.
    if (std::isfinite(amount) && std::abs(amount) < 1e15 && amount == std::trunc(amount))
        return QString::number(amount, 'f', 0);
    return QString::number(amount, 'G', 15);
}

double LeadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            ++i;
        return i - from;
    };
    qsizetype n = digits();
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        n += digits();
    }
    // "  -2.5x" gives -2.5 and "3." gives 3. A sign or a point with no digit, as in "+" or ".",
    // gives 0, as does text that starts with a letter.
    return n > 0 ? text.mid(start, i - start).toDouble() : 0;
}

QString BombLine(int entry)
{
    // The entry 779 (3 × 256 + 11) splits into 3 cards of rank 11, giving "3张J炸  ×2". Only four
    // cards of rank 11 or higher get ×4, so four 9s stay ×2.
    const int cards = entry / 256;
    const int rank = entry % 256;
    const bool quadruple = cards == 4 && rank >= 11;
    return QString::number(cards) + QStringLiteral("张") + BombRankText(rank) +
           QStringLiteral("炸  ×") + (quadruple ? QLatin1Char('4') : QLatin1Char('2'));
}

QString GradeText(bool won, double finalScore)
{
    return (won || finalScore == 0 ? QString() : QStringLiteral("-")) + AmountText(finalScore);
}

QString MoneyLabelText(double coins, int unitByte)
{
    // A unit byte of 1 passes false to CoinText; any other value passes true.
    return CoinText(coins, unitByte != 1);
}

ScoreBoardLists BuildScoreBoard(const std::array<InstructionBlock, 4> &rows,
                                const ScoreBoardInput &in)
{
    ScoreBoardLists lists;
    for (int p = 0; p < 4; ++p)
        lists[std::size_t(p)] << QStringLiteral("初始：") + in.initialCash[std::size_t(p)]
                              << QString();
    // The stake line is the same on all four breakdowns and comes from the fourth block.
    AddToEveryBoardList(lists, QStringLiteral("房间底金：") + QString::number(ReadStake(rows[3])) +
                                   kCoinUnit);
    for (const InstructionBlock &row : rows) {
        const int p = ResultPosition(row);
        AddSeatFlags(lists[std::size_t(p)], row, p == in.vexarPos);
    }
    // The count is clamped to 0..17, so the loop reads only entries inside the 18-element array; a
    // count of 20 shows 17 bombs.
    const int bombs = std::clamp(in.bombs[0], 0, int(in.bombs.size()) - 1);
    // The blank separator is added only when at least one bomb follows.
    if (bombs > 0)
        AddToEveryBoardList(lists, QString());
    for (int b = 1; b <= bombs; ++b)
        AddToEveryBoardList(lists, BombLine(in.bombs[std::size_t(b)]));
    for (const InstructionBlock &row : rows)
        AddSeatAmounts(lists, row, in);
    return lists;
}
