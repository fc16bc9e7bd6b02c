#pragma once
// Play recognition: reads a set of raised cards as every legal play it can be, with the wild
// cards standing in for whatever ranks make it legal, into g_PlayInfo. Whether a reading beats
// the play to beat is decided elsewhere (BeatsLastPlay); here only leading (lastType <= 0) or
// following a given type matters.
#include "rules/cards.h"

#include <array>
#include <span>

// Layout of a reading (a row of g_PlayInfo).
constexpr int kReadingType = 0;
constexpr int kReadingWilds = 1; // fields 1..5: the ranks the wild cards stand for, in use order
constexpr int kReadingCards = 6; // fields 6..: the rank of every card, in play order

// A reading holds 5 represented ranks and 16 card ranks; larger sets are refused.
constexpr int kMaxReadingWilds = kReadingCards - kReadingWilds;
constexpr int kMaxReadingCards = kPlayInfoFields - kReadingCards;

// C(0) the number of wild cards, C(r) for r = 3..15 the natural cards of rank r; 1 and 2 unused.
using RankCounters = std::array<int, 16>;

// Reads the first n of cards (natural cards first, wild cards last) and fills g_PlayInfo rows
// 0 .. g_nPlayInfoCount - 1. Returns the PlayType of the readings, or 0 when the set is no legal
// play; a refusal leaves g_nPlayInfoCount at the readings recorded before it.
//
// Sets outside the data model are refused with g_nPlayInfoCount 0: n below 1, above 16 or beyond
// cards; more than 5 wild cards; a natural card of a rank outside 3..16. A natural joker (rank
// 16) plays only alone or with another natural joker as a pair; no wild card stands for it.
int AnalysePlay(int lastType, int n, std::span<const CardValue> cards);

// The sequence search of AnalysePlay: appends one reading of `type` to g_PlayInfo per start rank
// from 3 up that works (units groups of `group` cards on consecutive ranks up to topRank, each
// group with `attachment` singles). c is changed during the search and restored on return.
// Returns true when it appended a reading and the table did not become full (the 10th reading
// ends the search and gives false). A shape that does not fit a reading, or counters that do not
// hold exactly n cards of ranks 3..15 with at most 5 wild cards, append nothing.
bool MatchSequence(int type, int n, int group, int attachment, int units, int topRank,
                   RankCounters &c);
