#pragma once
// Whether the play operation would send a selection: the play recognition reads it, and one of
// its readings beats the play to beat (any reading when leading). The hints use it so that
// every card set they raise is one the play button accepts.
#include "rules/cards.h"
#include "rules/hand_selection.h"

#include <cstdint>
#include <span>

// The play to beat as the server reported it: its type (0: the player leads), its card count
// and its cards in report order.
struct PlayToBeat
{
    int type = PlayNone;
    int count = 0;
    std::span<const CardValue> cards;
};

// True when AnalysePlay reads the selection and one of the readings the play operation offers
// is accepted: it beats the play to beat, or the player leads (type 0). g_PlayInfo and
// g_nPlayInfoCount are left as they were.
bool PlayAccepted(const HandSelection &selection, const PlayToBeat &toBeat);

// The same for one play: only a reading of this type whose card ranks are `ranks`, in play
// order, counts.
bool PlayAcceptedAs(const HandSelection &selection, const PlayToBeat &toBeat, int type,
                    std::span<const std::int32_t> ranks);

// Keeps the reading table of the last analysis for the play operation while a hint analyses
// card sets of its own.
class PlayInfoKeeper
{
public:
    PlayInfoKeeper();
    ~PlayInfoKeeper();
    PlayInfoKeeper(const PlayInfoKeeper &) = delete;
    PlayInfoKeeper &operator=(const PlayInfoKeeper &) = delete;

private:
    decltype(g_PlayInfo) m_rows;
    int m_count;
};
