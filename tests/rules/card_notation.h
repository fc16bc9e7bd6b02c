#pragma once
// The tests' card notation: "3".."10", "J", "Q", "K", "A", "2" natural cards, "X" a natural
// joker, "W" a wild card (printed with the rank the test chooses, "W5" printed as a 5), "#hex"
// a raw 32-bit value. Readings print as "type [represented ranks] card ranks".
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "rules/play_recognition.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rules_test {

constexpr CardValue MakeCard(int rank, int suitBit, int wildFlag, int id)
{
    return static_cast<CardValue>(
        (static_cast<std::uint32_t>(id) << 24) | (static_cast<std::uint32_t>(wildFlag) << 16) |
        (static_cast<std::uint32_t>(rank) << 8) | static_cast<std::uint32_t>(suitBit));
}

inline int RankOf(std::string_view t)
{
    static const char *const kNames[] = {"3",  "4", "5", "6", "7", "8", "9",
                                         "10", "J", "Q", "K", "A", "2", "X"};
    for (int i = 0; i < 14; ++i) {
        if (t == kNames[i])
            return kRankLowest + i;
    }
    throw std::invalid_argument("unknown card " + std::string(t));
}

// Suits and card ids vary from card to card, as in a real hand.
inline std::vector<CardValue> Cards(std::string_view text, int wildPrinted = 7)
{
    std::vector<CardValue> out;
    std::istringstream in{std::string(text)};
    std::string t;
    int id = 1;
    while (in >> t) {
        const int suit = 1 << (id % 4);
        if (t[0] == '#')
            out.push_back(static_cast<CardValue>(std::stoul(t.substr(1), nullptr, 16)));
        else if (t[0] == 'W')
            out.push_back(MakeCard(t.size() > 1 ? RankOf(t.substr(1)) : wildPrinted, 4, 1, id));
        else
            out.push_back(MakeCard(RankOf(t), suit, 0, id));
        ++id;
    }
    return out;
}

inline int WildCount(const std::vector<CardValue> &cards)
{
    int w = 0;
    for (CardValue v : cards)
        w += IsWildCard(v) ? 1 : 0;
    return w;
}

inline std::string Describe(const PlayReading &row, int n, int wilds)
{
    std::string s = std::to_string(row[kReadingType]) + " [";
    for (int i = 0; i < wilds && i < kMaxReadingWilds; ++i)
        s += (i ? " " : "") + std::to_string(row[kReadingWilds + i]);
    s += "]";
    for (int i = 0; i < n && i < kMaxReadingCards; ++i)
        s += " " + std::to_string(row[kReadingCards + i]);
    return s;
}

// The readings of the last analysis of n cards holding `wilds` wild cards.
inline std::vector<std::string> Readings(int n, int wilds)
{
    std::vector<std::string> out;
    for (int i = 0; i < g_nPlayInfoCount && i < kPlayInfoRows; ++i)
        out.push_back(Describe(g_PlayInfo[i], n, wilds));
    return out;
}

// Fills the reading table with a value no analysis writes, so stale fields show.
inline void ScribbleReadings(std::int32_t value = -7)
{
    for (PlayReading &row : g_PlayInfo)
        row.fill(value);
    g_nPlayInfoCount = -3;
}

} // namespace rules_test
