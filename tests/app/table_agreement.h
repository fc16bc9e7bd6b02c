#pragma once
// Both sides of whole games against the table emulator: the score record the client wrote, read
// back, against the hands the table played.
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace peers {
class TableEmulator;
}

namespace app_test {

// One section of the client's score record: key -> value.
using RecordSection = std::map<QString, QString>;

std::map<QString, RecordSection> ReadScoreRecord(const QString &path);
// The lines of board list j of a section.
QStringList BoardList(const RecordSection &s, int j);
// The signed amount of a final line ("最终分：600金币", "总分：- 200金币"); nullopt for others.
std::optional<qint64> Amount(const QString &line);

// Every hand the table played is on the client's score board with the same amounts per seat,
// the same Vexar, the same bombs and the multiplier they make. Reports with gtest expectations.
void ExpectBothSidesAgree(const QString &recordPath, peers::TableEmulator &emulator);

} // namespace app_test
