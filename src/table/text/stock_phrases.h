#pragma once
// The two lists of stock phrases of "chat.ini" (GBK), sections "Phrase1" and "Phrase2": key
// "num" holds the count, keys "1".."num" the phrases. The phrase number travels in one byte, so
// a list offers at most kMaxStockPhrases; a count outside 0..kMaxStockPhrases is clamped, so a
// file cannot make the reader loop or allocate without bound.
#include <QString>

#include <array>
#include <vector>

inline constexpr int kMaxStockPhrases = 255;

struct StockPhraseLists
{
    std::array<std::vector<QString>, 2> lists; // list 1 at index 0
};

// The leading number of text as the INI count reads it: blanks, a sign, digits, a decimal part
// and an exponent; rounded half to even; anything else (or nothing) gives 0. Clamped to
// 0..kMaxStockPhrases.
int StockPhraseCount(const QString &text);

// Reads both lists from the file at path; a missing file gives two empty lists. A key that is
// missing gives an empty phrase.
StockPhraseLists ReadStockPhrases(const QString &path);

// The file beside the program; empty when there is none.
QString StockPhraseFilePath();
