#pragma once
// Text helpers of the chat history and the score board. Widths are display columns: a character
// of one GBK byte takes one column, a double-byte character two.
#include <QString>

class QListWidget;

// True when the first character of s is one byte in GBK (characters GBK cannot hold count as
// the '?' they become).
bool IsSingleByteChar(const QString &s);

// text as GBK shows it: every character GBK cannot hold becomes '?'.
QString GbkSafeText(const QString &text);

// Adds text (up to its first NUL, as GBK shows it) to the end of list as lines of width
// columns: the first line holds width columns and the character that reached them; every
// further line is a blank followed by the next characters, starting with the one that broke the
// line before. The last line runs to the end of the text. An empty text adds nothing.
void AddWrappedText(QListWidget *list, const QString &text, int width);

// s followed by blanks up to n characters; s itself when it has n or more.
QString PadRight(const QString &s, int n);
