// Feeds arbitrary card sets and plays to beat to AnalysePlay, then every reading to
// BeatsLastPlay, and aborts when a reading does not list exactly the cards given or is no legal
// play of its type, or when a row beyond the readings is written.
//
// Input: byte 0 gives n = 1 + (byte & 0x7F) % 33 and, in its top bit, the card encoding; bytes
// 1-2 the type to beat and 3-4 its card count (little-endian 16-bit); byte 5 the number of its
// cards (mod 14); then those cards, then the n cards of the set. A card is 4 bytes
// little-endian, or in the compact encoding one byte: rank bits 0-4, suit bits 5-6, wild bit 7.
// Missing bytes read as 0.
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "rules/hint_search.h"
#include "rules/lead_suggestion.h"
#include "rules/play_beating.h"
#include "rules/play_recognition.h"

#include "rules/hand_selection.h"
#include "rules/play_acceptance.h"
#include "tests/rules/hint_check.h"
#include "tests/rules/reading_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kUnwritten = 0x5A5A5A5A;

class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    int Int16()
    {
        const int lo = Byte();
        return static_cast<std::int16_t>(lo | (Byte() << 8));
    }

    CardValue Card(bool compact)
    {
        if (compact) {
            const std::uint8_t b = Byte();
            return static_cast<CardValue>((b & 0x1Fu) << 8 | 1u << ((b >> 5) & 3u) |
                                          (b >> 7) << 16);
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return static_cast<CardValue>(v);
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

[[noreturn]] void Fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "rules fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t head = in.Byte();
    const bool compact = (head & 0x80) != 0;
    const int n = 1 + (head & 0x7F) % 33;
    const int lastType = in.Int16();
    const int lastN = in.Int16();
    const int lastCount = in.Byte() % 14;
    std::vector<CardValue> lastCards;
    for (int i = 0; i < lastCount; ++i)
        lastCards.push_back(in.Card(compact));
    std::vector<CardValue> cards;
    for (int i = 0; i < n; ++i)
        cards.push_back(in.Card(compact));

    for (PlayReading &row : g_PlayInfo)
        row.fill(kUnwritten);
    const int result = AnalysePlay(lastType, n, cards);

    if (const std::string e = rules_check::AnalysisError(result, n, cards); !e.empty())
        Fail("invariant", e);
    // Failed starts may leave fields in the row after the last reading, never further.
    for (int r = g_nPlayInfoCount + 1; r < kPlayInfoRows; ++r) {
        for (std::int32_t f : g_PlayInfo[r]) {
            if (f != kUnwritten)
                Fail("row written", std::to_string(r));
        }
    }

    for (int r = 0; r < g_nPlayInfoCount; ++r) {
        const PlayReading &row = g_PlayInfo[r];
        const int type = row[kReadingType];
        const bool beats = BeatsLastPlay(std::span(row).subspan(kReadingCards, n), n, type,
                                         lastCards, lastN, lastType);
        if (type != lastType && beats != (type > lastType && type > PlayTriplesSingles))
            Fail("beating", "only a bomb crosses types");
        if (type == lastType && n != lastN && beats)
            Fail("beating", "a different card count beat");
    }

    const auto readings = g_PlayInfo;
    const int readingCount = g_nPlayInfoCount;
    const HintList hints = FindBeatingPlays(lastType, lastN, lastCards, cards);
    const RaisedSlots lead = SuggestLead(cards);
    if (g_PlayInfo != readings || g_nPlayInfoCount != readingCount)
        Fail("hints", "the readings of the play button were changed");
    if (hints.count < 0 || hints.count > kMaxHintCandidates)
        Fail("hints", "count " + std::to_string(hints.count));
    if ((lastType < PlaySingle || lastType > PlayFour) && hints.count != 0)
        Fail("hints", "candidates against type " + std::to_string(lastType));
    const PlayToBeat toBeat{lastType, lastN, lastCards};
    for (int i = 0; i < hints.count; ++i) {
        if (const std::string e = hint_check::CandidateError(hints.rows[i], toBeat, cards);
            !e.empty())
            Fail("hint", std::to_string(i) + ": " + e);
    }
    if (const std::string e = hint_check::LeadError(cards, lead); !e.empty())
        Fail("lead", e);
    return 0;
}
