#pragma once
// The local turn's plays: the play to beat and the hint cycle. Plain data, set by the play
// reports and the hint action, read by the play operations.
#include "rules/cards.h"

#include <array>

// The hint candidates of this turn.
inline std::array<HintReading, kHintRows> g_HintList{};
inline int g_nHintCount = 0;
inline int g_nHintNext = 0;
inline bool g_bHintDone = false;

// The play to beat: the last play of another seat in the current trick.
inline int g_vLastType = PlayNone;
inline int g_nLastCount = 0;
inline std::array<CardValue, 17> g_LastCards{};
