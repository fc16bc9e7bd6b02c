// Whole games of the real client against the table emulator's three computer players, the
// local seat left to its countdowns (the client switches itself to away mode after two play
// timeouts): every block the client sends is checked by the emulator's rules, and the score
// board the client records agrees with the table on every hand, across a dropped link.
#include "client_run.h"

#include "gbk_text.h"
#include "table_emulator.h"
#include "wait.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace app_test {
namespace {

// One section of the client's score record: key -> value.
using RecordSection = std::map<QString, QString>;

std::map<QString, RecordSection> ReadScoreRecord(const QString &path)
{
    std::map<QString, RecordSection> sections;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return sections;
    RecordSection *current = nullptr;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = peers::FromGbkBytes(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &sections[line.mid(1, line.size() - 2)];
        } else if (current && line.contains(QLatin1Char('='))) {
            const auto eq = line.indexOf(QLatin1Char('='));
            (*current)[line.left(eq)] = line.mid(eq + 1);
        }
    }
    return sections;
}

QStringList BoardList(const RecordSection &s, int j)
{
    QStringList lines;
    const auto count = s.find(QStringLiteral("count( %1 )").arg(j));
    const int n = count == s.end() ? 0 : count->second.toInt();
    for (int k = 0; k < n; ++k) {
        const auto it = s.find(QStringLiteral("count( %1 )( %2 )").arg(j).arg(k));
        lines << (it == s.end() ? QString() : it->second);
    }
    return lines;
}

// The signed amount of a final line ("最终分：600金币", "总分：- 200金币"); nullopt for others.
std::optional<qint64> Amount(const QString &line)
{
    static const QRegularExpression re(QStringLiteral("(-)? ?(\\d+)金币"));
    const auto m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 v = m.captured(2).toLongLong();
    return m.captured(1).isEmpty() ? v : -v;
}

class WholeGameTest : public AppTest
{
protected:
    void Play(peers::TableEmulator::Options options, int timeoutMs)
    {
        emulator = std::make_unique<peers::TableEmulator>(options);
        emulator->SetLog([this](const QString &l) { tableLog << l; });
        ASSERT_TRUE(emulator->Listen());
        PlayerLine line;
        line.serverPort = emulator->Port();
        StartClient(line.Text());
        ASSERT_TRUE(peers::WaitUntil([&] { return emulator->Done(); }, timeoutMs))
            << tableLog.join(QLatin1Char('\n')).toStdString() << "\n"
            << Dump().toStdString();
        EXPECT_TRUE(emulator->Errors().isEmpty())
            << tableLog.join(QLatin1Char('\n')).toStdString() << "\n"
            << Dump().toStdString();
    }

    // Every hand the table played is on the client's score board with the same amounts per
    // seat and the same bombs.
    void ExpectBothSidesAgree()
    {
        const auto record = ReadScoreRecord(dir.filePath(QStringLiteral("data/morvask/info.qdx")));
        const int local = emulator->Game().LocalSeat();
        ASSERT_FALSE(emulator->Hands().empty());
        for (const peers::HandSummary &h : emulator->Hands()) {
            SCOPED_TRACE(h.Text(emulator->Game().Seats()).toStdString());
            const auto section = record.find(QStringLiteral("juNum:%1").arg(h.number));
            ASSERT_NE(section, record.end()) << "the client recorded no result";
            for (int seat = 0; seat < 4; ++seat) {
                const int p = (seat - local + 4) % 4;
                std::optional<qint64> last;
                for (const QString &l : BoardList(section->second, p + 4))
                    if (const auto a = Amount(l))
                        last = a;
                EXPECT_EQ(last, h.scores[static_cast<std::size_t>(seat)]) << "seat " << seat;
            }
            int bombLines = 0;
            for (const QString &l : BoardList(section->second, 0))
                bombLines += l.contains(QStringLiteral("炸"));
            EXPECT_EQ(bombLines, static_cast<int>(h.bombs.size()));
        }
    }

    std::unique_ptr<peers::TableEmulator> emulator;
    QStringList tableLog;
};

TEST_F(WholeGameTest, TwoHandsOnTheCountdownsAgreeOnBothSides)
{
    peers::TableEmulator::Options o;
    o.game.seed = 12;
    o.game.localSeat = 2;
    o.hands = 2;
    o.delayMs = 50;
    o.autoStart = true;
    Play(o, 400000);
    ASSERT_EQ(emulator->Hands().size(), 2u);
    ExpectBothSidesAgree();
}

TEST_F(WholeGameTest, ADropMidHandIsReconnectedAndTheHandCarriesOn)
{
    peers::TableEmulator::Options o;
    o.game.seed = 31;
    o.game.localSeat = 0;
    o.hands = 1;
    o.delayMs = 50;
    o.autoStart = true;
    o.dropAt = QStringLiteral("play:6");
    Play(o, 300000);
    EXPECT_EQ(emulator->Reconnections(), 1);
    ASSERT_EQ(emulator->Hands().size(), 1u);
    ExpectBothSidesAgree();
}

} // namespace
} // namespace app_test
