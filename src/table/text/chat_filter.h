#pragma once
// The chat word filter for lines of players.
#include <QString>

// text with every occurrence of each filter word removed, the words taken in list order and
// compared exactly (case-sensitive).
QString FilterChat(QString text);
