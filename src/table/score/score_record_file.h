#pragma once
// The score record file: one INI section per finished game of the table, "juNum:<game>", with
// the players' nicknames and avatar indexes and the eight lists of that game's score board.
// Keys (i = screen position, j = list, k = line, numbers in decimal):
//   "name( i )", "PicIndex( i )", "count( j )", "count( j )( k )".
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The lists of one score board, State(0..7).
constexpr int kScoreRecordLists = 8;
using ScoreRecordLists = std::array<QStringList, kScoreRecordLists>;

// A list never holds more lines than this in the file, and a count read from it is clamped to
// 0..kMaxScoreRecordLines, so a damaged file cannot make a load run away.
constexpr int kMaxScoreRecordLines = 100;

// Nickname and avatar index (as text) of one screen position.
struct ScoreRecordSeat
{
    QString Id;
    QString Pic;
};

QString ScoreRecordSection(int game);
QString ScoreRecordNameKey(int position);
QString ScoreRecordPicKey(int position);
QString ScoreRecordCountKey(int list);
QString ScoreRecordLineKey(int list, int line);

// Writes game's section: the four seats, then each list's count followed by its lines.
void WriteScoreRecord(const QString &path, int game, const std::array<ScoreRecordSeat, 4> &seats,
                      const ScoreRecordLists &lists);

// Game's lists in order, up to the first list whose count is missing or no number; the lists
// after it are left out (nullopt). An empty line reads back as one blank.
std::array<std::optional<QStringList>, kScoreRecordLists> ReadScoreRecord(const QString &path,
                                                                          int game);
