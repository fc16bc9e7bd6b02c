#pragma once
// Cards and plays: the encodings every part of the client shares, and the table of readings that
// play recognition fills. Plain data that lives for the whole run; everything runs on the one UI
// thread. The seat records, the play to beat and the hint cycle are in state/.
#include <array>
#include <cstdint>

// One card as the server composes it (the client only reads its fields):
// bits 0-3 suit bit, 4-7 represented rank of a played wild card, 8-15 rank (3..16),
// 16-19 wild flag (1 = wild), 24-31 CardId.
using CardValue = std::int32_t;

// Play codes, on the wire as one byte.
enum PlayType : int {
    PlayNone = 0,          // as the type of the play to beat: a free lead
    PlaySingle = 1,
    PlayPair = 2,
    PlayStraight = 3,      // 5..12 consecutive ranks, highest at most A
    PlayPairRun = 4,       // 3 or more consecutive pairs, highest at most A
    PlayTripleRun = 5,     // consecutive triples of 3..10
    PlayTriple = 6,        // triple of 3..10
    PlayTriplesSingles = 7, // triples of 3..10 (consecutive), each with one single
    PlayHighTriple = 8,    // triple of J..2: a bomb
    PlayFour = 9,          // four of a kind: a bomb
};

// One held card and the element of its position's card picture array that shows it.
struct CardSlot
{
    CardValue Value = 0;
    int PicIndex = 0;
};

// A reading of a set of cards as a play: field 0 the type, 1..5 the ranks the wild cards stand
// for in the order used, 6.. the rank of every card in play order.
constexpr int kPlayInfoRows = 10;
constexpr int kPlayInfoFields = 22;
constexpr int kHintRows = 31;
constexpr int kHintFields = 26;
using PlayReading = std::array<std::int32_t, kPlayInfoFields>;
using HintReading = std::array<std::int32_t, kHintFields>;

// The readings of the raised cards (play recognition).
inline std::array<PlayReading, kPlayInfoRows> g_PlayInfo{};
inline int g_nPlayInfoCount = 0;
