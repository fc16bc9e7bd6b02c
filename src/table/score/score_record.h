#pragma once
// The score record file "info.qdx" of the current table (table/score/score_record_file.h): every
// finished game's score board, kept so that any of them can be shown again, and deleted when
// the player leaves the table. It is the player's data: it lives in the user's data folder
// (private, mode 0700) and is never written through a symbolic link.
#include <cstdint>

#include <QString>

class ScoreForm;

// <user data folder>/info.qdx; nothing is created.
QString ScoreRecordPath();

// Saves the score board's eight lists and the seats' nicknames and avatar indexes
// (g_SeatProfile) as game g's section. Called once per game by the game result, after it has
// filled the board. A path that is not a plain file (a link, a folder) is refused and traced.
void SaveScoreRecord(std::int16_t g, const ScoreForm &score);
// The same for the table window's score board.
void SaveScoreRecord(std::int16_t g);

// Refills the score board's lists from game g's section; g = 0 or a game without a record
// changes nothing, and a record that ends early leaves the rest of the lists as they are.
// Names and avatars of the board are not touched.
void LoadScoreRecord(std::int16_t g, ScoreForm &score);
// The same for the table window's score board.
void LoadScoreRecord(std::int16_t g);

// Removes the file (a link standing there is removed, not its target).
void DeleteScoreRecord();
