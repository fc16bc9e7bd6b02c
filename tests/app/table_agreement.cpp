/*
 * Reads the client's score record back into sections of key=value pairs and checks each hand the
 * emulator played against it. Each hand is checked for the final amount per seat, which seat has
 * the Vexar mark, the bomb lines and the product of their factors. The record is split on '\n',
 * and each line is decoded from GBK and trimmed, so the '\r' of each "\r\n" line end is dropped. A
 * bracketed line opens a section, and the key=value lines after it fill that section.
 */
#include "table_agreement.h"

#include "gbk_text.h"
#include "table_emulator.h"
#include "table_game.h"

#include <QByteArray>
#include <QFile>
#include <QLatin1Char>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>

namespace app_test {

std::map<QString, RecordSection> ReadScoreRecord(const QString &path)
{
    std::map<QString, RecordSection> sections;
    QFile f(path);
    // A missing or unreadable record gives an empty map, so ExpectBothSidesAgree then fails on the
    // first hand's section lookup.
    if (!f.open(QIODevice::ReadOnly))
        return sections;
    RecordSection *current = nullptr;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = peers::FromGbkBytes(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A header seen twice reopens the same section, and pairs before the first header are
            // dropped.
            current = &sections[line.mid(1, line.size() - 2)];
        } else if (current && line.contains(QLatin1Char('='))) {
            // The line is split at its first '=', so a value may itself contain '='.
            const auto eq = line.indexOf(QLatin1Char('='));
            (*current)[line.left(eq)] = line.mid(eq + 1);
        }
    }
    return sections;
}

QStringList BoardList(const RecordSection &s, int j)
{
    QStringList lines;
    // "count( j )" holds the line count n, and the lines sit at "count( j )( k )" for k from 0 to
    // n-1. For example, "count( 6 )=1" gives the single line "count( 6 )( 0 )". A missing line
    // becomes an empty string, so the positions stay in place.
    const auto count = s.find(QStringLiteral("count( %1 )").arg(j));
    const int n = count == s.end() ? 0 : count->second.toInt();
    for (int k = 0; k < n; ++k) {
        const auto it = s.find(QStringLiteral("count( %1 )( %2 )").arg(j).arg(k));
        lines << (it == s.end() ? QString() : it->second);
    }
    return lines;
}

std::optional<qint64> Amount(const QString &line)
{
    // The minus and the space after it are both optional: "总分：- 200金币" gives -200 and "最终分：600金币"
    // gives 600.
    static const QRegularExpression re(QStringLiteral("(-)? ?(\\d+)金币"));
    const auto m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 v = m.captured(2).toLongLong();
    return m.captured(1).isEmpty() ? v : -v;
}

void ExpectBothSidesAgree(const QString &recordPath, peers::TableEmulator &emulator)
{
    const auto record = ReadScoreRecord(recordPath);
    const int local = emulator.Game().LocalSeat();
    ASSERT_FALSE(emulator.Hands().empty());
    // Only a single digit at the very end of the line counts as a bomb factor.
    static const QRegularExpression bombFactor(QStringLiteral("炸  ×(\\d)$"));
    for (const peers::HandSummary &h : emulator.Hands()) {
        SCOPED_TRACE(h.Text(emulator.Game().Seats()).toStdString());
        const auto section = record.find(QStringLiteral("juNum:%1").arg(h.number));
        ASSERT_NE(section, record.end()) << "the client recorded no result";
        for (int seat = 0; seat < 4; ++seat) {
            // The record's lists are numbered relative to the local seat. For example, with local
            // seat 2, seat 1 maps to p = 3. List p+4 holds that seat's amounts and list p holds
            // its marks.
            const int p = (seat - local + 4) % 4;
            std::optional<qint64> last;
            // When a list has several amount lines, the last one is the one compared.
            for (const QString &l : BoardList(section->second, p + 4))
                if (const auto a = Amount(l))
                    last = a;
            EXPECT_EQ(last, h.scores[static_cast<std::size_t>(seat)]) << "seat " << seat;
            EXPECT_EQ(BoardList(section->second, p).contains(QStringLiteral("Vexar")),
                      seat == h.vexar)
                << "seat " << seat;
        }
        int bombLines = 0;
        int multiplier = 1;
        // Board list 0 holds the bomb lines, and the multiplier is the product of their factors,
        // starting from 1.
        for (const QString &l : BoardList(section->second, 0)) {
            if (const auto m = bombFactor.match(l); m.hasMatch()) {
                ++bombLines;
                multiplier *= m.captured(1).toInt();
            }
        }
        EXPECT_EQ(bombLines, static_cast<int>(h.bombs.size()));
        EXPECT_EQ(multiplier, h.multiplier);
    }
}

} // namespace app_test
