#pragma once
// The deal of the local hand (instruction 1): the cards stored, the dealing animation (one card
// flying from the deck to each of the four seats, three times), the hand laid out card by card
// and sorted, and twelve face-down cards counted for each other seat.
#include "protocol/instruction_block.h"
#include "rules/cards.h"

#include <array>
#include <optional>

inline constexpr int kDealCountByte = 8;
inline constexpr int kDealFirstCardByte = 16;
inline constexpr int kDealtCards = 12;

// The twelve cards of a deal block (little-endian values from byte 16 on), or nothing when one
// of them has no face on the table: a rank outside 3..16 or suit bits that are not exactly one
// of 1, 2, 4, 8. The card id (top byte) is not judged; a play sends it back as it came.
std::optional<std::array<CardValue, kDealtCards>> ReadDealtCards(const InstructionBlock &msg);

// Deals the block's twelve cards into the emptied local hand (a block whose cards do not read
// does nothing). Waits with the message loop running during the flights and while the cards
// appear, and stops at once when the table is left meanwhile (game/connection/handler_guard.h).
void DealHand(const InstructionBlock &msg);

// The stop lines and the start of a flight, in design units.
inline constexpr int kFlightStartLeft = 468;
inline constexpr int kFlightBottomTop = 450;
inline constexpr int kFlightRightLeft = 780;
inline constexpr int kFlightTopTop = 200;
inline constexpr int kFlightLeftLeft = 160;
// A flight that has not reached its line by then ends anyway.
inline constexpr int kFlightMaxMs = 2000;
