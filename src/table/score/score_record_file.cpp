/*
 * Writes and reads one game's section of the INI record through classIniFile. The key names come
 * from the small functions at the top, so both directions agree on them. Writing gathers every key
 * first and hands them over in one WriteIniKeys call; reading fetches the keys one by one.
 */
#include "table/score/score_record_file.h"

#include "table/text/class_ini_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

QString ScoreRecordSection(int game)
{
    return QStringLiteral("juNum:%1").arg(game);
}

QString ScoreRecordNameKey(int position)
{
    return QStringLiteral("name( %1 )").arg(position);
}

QString ScoreRecordPicKey(int position)
{
    return QStringLiteral("PicIndex( %1 )").arg(position);
}

QString ScoreRecordCountKey(int list)
{
    return QStringLiteral("count( %1 )").arg(list);
}

QString ScoreRecordLineKey(int list, int line)
{
    return QStringLiteral("count( %1 )( %2 )").arg(list).arg(line);
}

void WriteScoreRecord(const QString &path, int game, const std::array<ScoreRecordSeat, 4> &seats,
                      const ScoreRecordLists &lists)
{
    std::vector<std::pair<QString, QString>> keys;
    for (int i = 0; i < 4; ++i) {
        keys.emplace_back(ScoreRecordNameKey(i), seats[std::size_t(i)].Id);
        keys.emplace_back(ScoreRecordPicKey(i), seats[std::size_t(i)].Pic);
    }
    for (int j = 0; j < kScoreRecordLists; ++j) {
        const QStringList &list = lists[std::size_t(j)];
        const int n = int(std::min<qsizetype>(list.size(), kMaxScoreRecordLines));
        keys.emplace_back(ScoreRecordCountKey(j), QString::number(n));
        for (int k = 0; k < n; ++k)
            keys.emplace_back(ScoreRecordLineKey(j, k), list[k]);
    }
    classIniFile ini;
    ini.setINIFileName(path);
    ini.WriteIniKeys(ScoreRecordSection(game), keys);
}

std::array<std::optional<QStringList>, kScoreRecordLists> ReadScoreRecord(const QString &path,
                                                                          int game)
{
    std::array<std::optional<QStringList>, kScoreRecordLists> lists;
    classIniFile ini;
    ini.setINIFileName(path);
    const QString section = ScoreRecordSection(game);
    for (int j = 0; j < kScoreRecordLists; ++j) {
        bool isNumber = false;
        const double count = ini.GetIniKey(section, ScoreRecordCountKey(j)).toDouble(&isNumber);
        // A missing key, or text that is not a number, stops the reading, so this list and every
        // list after it stay nullopt.
        if (!isNumber || std::isnan(count))
            break;
        // A count of "3.7" reads 3 lines, "-2" reads none, and "1e9" is clamped to 100.
        const int n = int(std::clamp(std::floor(count), 0.0, double(kMaxScoreRecordLines)));
        QStringList &list = lists[std::size_t(j)].emplace();
        for (int k = 0; k < n; ++k) {
            const QString line = ini.GetIniKey(section, ScoreRecordLineKey(j, k));
            list.push_back(line.isEmpty() ? QStringLiteral(" ") : line);
        }
    }
    return lists;
}
