#pragma once
// The rest of the hand's table state: the bombs of the hand, the next free picture per other
// seat, the play bubble last shown, the claim turns, the voice sets. Cleared by the table reset
// before every hand.
// The trick tables themselves (g_TrickNow, g_TrickPrev) and g_bLastTrickOK are in
// state/data.h.
#include "state/data.h"

#include <array>

// The next free element of cardImage1..3 for positions 1..3 (element 0 unused).
inline std::array<int, 4> g_NextPic{};
// The screen position whose play bubble was shown last.
inline int g_nSpeakSeat = 0;
// Element 0 the count, then up to 17 entries of cards * 256 + rank.
inline std::array<int, 18> g_Bombs{};
// How the play was asked for: 1 a right click on the table, 2 the play button.
inline int g_nPlaySource = 0;
// The stock-phrase voice set of each screen position.
inline std::array<int, 4> g_VoiceSet{};
// Claim turns heard this hand.
inline int g_nBidTurns = 0;
