#pragma once
// The 54-card deck of one hand: four suits of 3..2 and two jokers, shuffled from a seed, dealt
// 12 to each seat with 5 bottom cards and the indicator card, whose rank is the hand's wild
// rank. The cards of that rank carry the wild flag from the deal on, as the client expects.
#include "rules/cards.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace peers {

constexpr int kSeats = 4;
constexpr int kDealtCards = 12;
constexpr int kBottomCards = 5;
constexpr int kDeckCards = 54;

// id 0..127, rank 3..16, suit bit 1/2/4/8, wild flag 0/1, represented rank 0..15.
CardValue MakeCard(int id, int rank, int suitBit, bool wild = false, int represented = 0);
// The same card with its represented rank (a played wild card's) replaced.
CardValue WithRepresented(CardValue card, int represented);

struct Deal
{
    std::array<std::vector<CardValue>, kSeats> hands; // by seat index, 12 each
    std::vector<CardValue> bottom;                    // 5
    CardValue indicator = 0;                          // never a joker
    int wildRank = 0;                                 // the indicator's rank
};

// A shuffled deal. The indicator is the deck's last card; a joker there changes places with the
// nearest card before it that is not one.
Deal DealShuffled(std::mt19937 &random);

// Sorted as the client's hand display and the lead suggestion expect: wild cards in front, then
// highest rank first; equal ranks by suit bit, highest first.
void SortHand(std::vector<CardValue> &hand);

} // namespace peers
