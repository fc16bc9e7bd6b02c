#pragma once
// The play report (instruction 6): every seat's play or pass, the seat that acts next and the
// state of the trick. Its fields, the check that a block fits them, and what the handler and
// ShowOtherPlay share while one runs.
#include "protocol/instruction_block.h"

#include <QString>

namespace play_report {

inline constexpr int kActorByte = 6;      // seat bit of the seat whose action is reported
inline constexpr int kNextSeatByte = 11;  // seat bit of the seat that acts next
inline constexpr int kActionByte = 12;    // 0 none, 1 a pass, 2 a play
inline constexpr int kTrickByte = 13;     // 0 beat the play, 1 lead a new trick, 10 trick over
inline constexpr int kCountByte = 17;     // cards played
inline constexpr int kTypeByte = 18;      // PlayType of the play
inline constexpr int kFirstCardByte = 20; // card k: LE32 at 20 + 4k, its rank byte at 21 + 4k

inline constexpr int kActionPass = 1;
inline constexpr int kActionPlay = 2;
inline constexpr int kTrickLead = 1;
inline constexpr int kTrickOver = 10;

// A play holds at most the Vexar's whole hand, and a seat has as many played-card pictures.
inline constexpr int kMaxCards = 17;

inline int CardByte(int k)
{
    return kFirstCardByte + 4 * k;
}
inline int RankByte(int k)
{
    return kFirstCardByte + 1 + 4 * k;
}

// The block carries a play to show: a play is reported, or cards are.
inline bool CarriesPlay(const InstructionBlock &msg)
{
    return msg[kActionByte] == kActionPlay || msg[kCountByte] != 0;
}

// Why the block cannot be acted on, or an empty text when it fits: the card count is at most
// 17; a play has at least one card, a type of 1..9 and every card a printed rank of 3..16
// (the rank byte picks the card's face and, for the first card, the bomb).
QString Misfit(const InstructionBlock &msg);

} // namespace play_report
