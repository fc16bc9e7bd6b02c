#pragma once
// Plays as the emulator handles them, on the project's rules library: reading and checking a
// client's play block against its hand and the play to beat, choosing the computer seats'
// plays with the hint search, and what a bomb does to the table multiplier.
#include "rules/cards.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <random>
#include <vector>

namespace peers {

struct Play
{
    int type = PlayNone;
    // In play order as the report carries them: a wild card with the rank it stands for in
    // bits 4-7.
    std::vector<CardValue> cards;
    int Wilds() const;
};

struct TableToBeat
{
    int type = PlayNone; // 0: the seat leads
    std::vector<CardValue> cards;
};

// The client's instruction 7 with byte 15 = 2, checked: every card id held once, byte 16 the
// wild cards among them, byte 18 a type the recognition reads the cards as, the natural cards
// in the places of that reading and bytes 37.. its represented ranks, and the play beating the
// play to beat unless the seat leads. Empty with the reason otherwise.
std::optional<Play> ReadClientPlay(const QByteArray &block, const std::vector<CardValue> &hand,
                                   const TableToBeat &toBeat, QString *error);

// Chooses a computer seat's action: a play, or nothing for a pass (never when leading). A seat
// does not beat its partner's play; it beats with the lowest play that does, a bomb coming
// first when an opponent runs low (or now and then by the random number) and last otherwise.
// It never keeps only wild cards, which could not lead.
struct Situation
{
    bool partnerPlayedLast = false;
    int fewestOpponentCards = 17;
};
std::optional<Play> ChooseComputerPlay(const std::vector<CardValue> &hand,
                                       const TableToBeat &toBeat, const Situation &situation,
                                       std::mt19937 &random);

// Whether a computer seat claims the Vexar role with this hand; the last seat asked claims
// more readily, so that most hands are played.
bool ChooseComputerClaim(const std::vector<CardValue> &hand, bool lastToDecide);

// The factor a play brings to the table multiplier, as the client counts it from the play
// type and the rank byte of the reported first card: 2 for a triple of J..2 and a four of
// 3..10, 4 for a four of J..2, 1 for every other play.
int MultiplierFactor(int type, CardValue firstCard);

// Removes the played cards (by card id) from the hand; false when one is missing.
bool RemoveCards(std::vector<CardValue> &hand, const std::vector<CardValue> &played);

// Text of a play for logs: "pair 8 8*" (a wild card marked with *).
QString PlayText(const Play &play);

} // namespace peers
