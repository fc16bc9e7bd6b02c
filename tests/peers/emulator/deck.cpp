/*
 * Packs card fields into 32-bit values, deals a seeded shuffle of the 54-card deck and orders
 * hands for display. DealShuffled draws from the generator only through its call operator, moves
 * any joker off the last position and takes that last card's rank as the wild rank. The card
 * lambda reads that rank, so every card of it gets the wild flag. The first 48 cards go round the
 * four seats, the next five are the bottom and the last is the indicator. Each hand is then sorted
 * with SortHand.
 */
#include "deck.h"

#include "rules/card_fields.h"

#include <algorithm>
#include <cstddef>

namespace peers {

CardValue MakeCard(int id, int rank, int suitBit, bool wild, int represented)
{
    // Each field is masked before shifting, so an out-of-range id or rank cannot spill into its
    // neighbour. For example id 40, rank 5, suit bit 1, wild gives 0x28010501.
    const std::uint32_t v = static_cast<std::uint32_t>(id & 0x7F) << 24 |
                            static_cast<std::uint32_t>(wild ? 1 : 0) << 16 |
                            static_cast<std::uint32_t>(rank & 0xFF) << 8 |
                            static_cast<std::uint32_t>(represented & 0xF) << 4 |
                            static_cast<std::uint32_t>(suitBit & 0xF);
    return static_cast<CardValue>(v);
}

CardValue WithRepresented(CardValue card, int represented)
{
    // Only bits 4-7 are cleared and refilled; the id, wild flag, rank and suit bit are kept as
    // they were.
    const std::uint32_t v = (static_cast<std::uint32_t>(card) & ~0xF0u) |
                            static_cast<std::uint32_t>(represented & 0xF) << 4;
    return static_cast<CardValue>(v);
}

Deal DealShuffled(std::mt19937 &random)
{
    struct Plain
    {
        int rank;
        int suit;
    };
    std::vector<Plain> deck;
    for (int rank = kRankLowest; rank <= kRankTwo; ++rank)
        for (int suit : {1, 2, 4, 8})
            deck.push_back({rank, suit});
    deck.push_back({kRankJoker, 1});
    deck.push_back({kRankJoker, 2});
    // Fisher-Yates with the generator's own numbers, so a seed gives the same deal everywhere
    // (std::shuffle's use of the generator is the library's choice).
    for (int i = static_cast<int>(deck.size()) - 1; i > 0; --i) {
        // The raw output is reduced modulo i + 1, so j lies in 0..i and element i may stay in
        // place.
        const int j = static_cast<int>(random() % static_cast<std::uint32_t>(i + 1));
        std::swap(deck[static_cast<std::size_t>(i)], deck[static_cast<std::size_t>(j)]);
    }
    // Walks back from position 53 while the last card is a joker, swapping it with the first
    // earlier card that is not one. With jokers at 52 and 53, position 52 is skipped and the card
    // at 51 becomes the indicator. With only two jokers the loop always ends on a non-joker.
    for (int i = kDeckCards - 1; i > 0 && deck.back().rank == kRankJoker; --i)
        if (deck[static_cast<std::size_t>(i - 1)].rank != kRankJoker)
            std::swap(deck.back(), deck[static_cast<std::size_t>(i - 1)]);

    Deal d;
    // This must be set before the lambda below is used, since MakeCard reads d.wildRank to set
    // each card's flag.
    d.wildRank = deck.back().rank;
    // A card's id is its position in the shuffled deck, so the ids are 0..53 and each is unique.
    auto card = [&](int i) {
        const Plain &p = deck[static_cast<std::size_t>(i)];
        return MakeCard(i, p.rank, p.suit, p.rank == d.wildRank);
    };
    // Card i goes to seat i % 4, so seat 0 gets positions 0, 4, 8 and so on up to 44.
    for (int i = 0; i < kSeats * kDealtCards; ++i)
        d.hands[static_cast<std::size_t>(i % kSeats)].push_back(card(i));
    // The bottom is positions 48..52, which leaves position 53 for the indicator, so the indicator
    // is never also a bottom card.
    for (int i = 0; i < kBottomCards; ++i)
        d.bottom.push_back(card(kSeats * kDealtCards + i));
    d.indicator = card(kDeckCards - 1);
    for (auto &h : d.hands)
        SortHand(h);
    return d;
}

void SortHand(std::vector<CardValue> &hand)
{
    // stable_sort keeps equal cards in their dealt order. The comparator puts wild cards first,
    // then higher ranks, then higher suit bits.
    std::stable_sort(hand.begin(), hand.end(), [](CardValue a, CardValue b) {
        if (IsWildCard(a) != IsWildCard(b))
            return IsWildCard(a);
        if (CardRank(a) != CardRank(b))
            return CardRank(a) > CardRank(b);
        return CardSuitBit(a) > CardSuitBit(b);
    });
}

} // namespace peers
