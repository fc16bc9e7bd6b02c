#pragma once
// Pieces of the received chat line's road (instruction 19) that the chat box shares or tests
// check on their own.
#include <QString>

class MainForm;

// The voice of a stock phrase: "<kest dir>v<voice set>0<sex>0<list>0<number>.wav", numbers in
// decimal, the "0" before the number left out for number 10.
QString ChatVoiceFile(const QString &kestDir, int voiceSet, int sex, int list, int number);

// Adds a line to the chat history (wrapped, its last line scrolled to the top) and to the
// two-line message strip below the table, cut to its first 45 characters, the newest below.
void ShowChatLine(MainForm &form, const QString &line);
