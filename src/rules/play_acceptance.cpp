#include "rules/play_acceptance.h"

#include "rules/play_beating.h"
#include "rules/play_recognition.h"

#include <algorithm>

namespace {

constexpr int kChooserRows = 9;

} // namespace

PlayInfoKeeper::PlayInfoKeeper() : m_rows(g_PlayInfo), m_count(g_nPlayInfoCount) {}

PlayInfoKeeper::~PlayInfoKeeper()
{
    g_PlayInfo = m_rows;
    g_nPlayInfoCount = m_count;
}

bool PlayAccepted(const HandSelection &selection, const PlayToBeat &toBeat, int wantType)
{
    if (selection.n < 1)
        return false;
    const PlayInfoKeeper keep;
    if (AnalysePlay(toBeat.type, selection.n, selection.Cards()) == PlayNone)
        return false;
    // Several readings go to the chooser, which offers only its first nine.
    const int reachable = g_nPlayInfoCount == 1 ? 1 : std::min(g_nPlayInfoCount, kChooserRows);
    for (int r = 0; r < reachable; ++r) {
        const PlayReading &row = g_PlayInfo[r];
        if (wantType != PlayNone && row[kReadingType] != wantType)
            continue;
        if (toBeat.type == PlayNone ||
            BeatsLastPlay(std::span(row).subspan(kReadingCards, selection.n), selection.n,
                          row[kReadingType], toBeat.cards, toBeat.count, toBeat.type))
            return true;
    }
    return false;
}
