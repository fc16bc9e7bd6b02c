/*
 * Decides whether the play button would send a selection by running AnalysePlay on it and testing
 * the readings the chooser can reach against the play to beat. PlayInfoKeeper saves g_PlayInfo and
 * its count when it is built and writes them back when it is destroyed, so the analysis here
 * leaves the play operation's table unchanged.
 */
#include "rules/play_acceptance.h"

#include "rules/play_beating.h"
#include "rules/play_recognition.h"

#include <algorithm>

PlayInfoKeeper::PlayInfoKeeper() : m_rows(g_PlayInfo), m_count(g_nPlayInfoCount) {}

PlayInfoKeeper::~PlayInfoKeeper()
{
    g_PlayInfo = m_rows;
    g_nPlayInfoCount = m_count;
}

namespace {

// The reading chooser shows at most this many readings.
constexpr int kChooserRows = 9;

// wantType PlayNone: any reading.
bool Accepts(const HandSelection &selection, const PlayToBeat &toBeat, int wantType,
             std::span<const std::int32_t> wantRanks)
{
    if (selection.n < 1)
        return false;
    // It is built before AnalysePlay so that every return below restores the table.
    const PlayInfoKeeper keep;
    if (AnalysePlay(toBeat.type, selection.n, selection.Cards()) == PlayNone)
        return false;
    // Several readings go to the chooser, which offers only its first nine.
    const int reachable = g_nPlayInfoCount == 1 ? 1 : std::min(g_nPlayInfoCount, kChooserRows);
    for (int r = 0; r < reachable; ++r) {
        const PlayReading &row = g_PlayInfo[r];
        const std::span<const std::int32_t> ranks =
            std::span(row).subspan(kReadingCards, selection.n);
        if (wantType != PlayNone &&
            (row[kReadingType] != wantType ||
             !std::equal(ranks.begin(), ranks.end(), wantRanks.begin(), wantRanks.end())))
            continue;
        // When leading, the first reading that passes the type and rank filter is accepted;
        // otherwise BeatsLastPlay decides.
        if (toBeat.type == PlayNone || BeatsLastPlay(ranks, selection.n, row[kReadingType],
                                                     toBeat.cards, toBeat.count, toBeat.type))
            return true;
    }
    return false;
}

} // namespace

bool PlayAccepted(const HandSelection &selection, const PlayToBeat &toBeat)
{
    return Accepts(selection, toBeat, PlayNone, {});
}

bool PlayAcceptedAs(const HandSelection &selection, const PlayToBeat &toBeat, int type,
                    std::span<const std::int32_t> ranks)
{
    // PlayNone is refused here, because Accepts would take it to mean any reading.
    return type != PlayNone && Accepts(selection, toBeat, type, ranks);
}
