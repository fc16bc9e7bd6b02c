#pragma once
// The cards on the table during a hand: per screen position the picture indexes (0..16 of that
// position's card picture array) of the seat's current and previous play, with their count in
// element 17; the bombs of the hand; the next free picture per other seat. Cleared by the table
// reset before every hand.
#include <array>

inline constexpr int kTrickCountIndex = 17;
using TrickRow = std::array<int, kTrickCountIndex + 1>;

inline std::array<TrickRow, 4> g_TrickNow{};
inline std::array<TrickRow, 4> g_TrickPrev{};
// The next free element of cardImage1..3 for positions 1..3 (element 0 unused).
inline std::array<int, 4> g_NextPic{};
// The screen position whose play bubble was shown last.
inline int g_nSpeakSeat = 0;
// Element 0 the count, then up to 17 entries of cards * 256 + rank.
inline std::array<int, 18> g_Bombs{};
// The last-trick view may be shown (once per allowing; the form timer allows it again).
inline bool g_bLastTrickOK = true;
// How the play was asked for: 1 a right click on the table, 2 the play button.
inline int g_nPlaySource = 0;
// The stock-phrase voice set of each screen position.
inline std::array<int, 4> g_VoiceSet{};
// Claim turns heard this hand.
inline int g_nBidTurns = 0;
