/*
 * Compares one reading with the play to beat. Across types, only a higher type above
 * PlayTriplesSingles wins; within a type, the card counts must match and the first rank must be
 * higher.
 */
#include "rules/play_beating.h"

#include "rules/card_fields.h"

bool BeatsLastPlay(std::span<const std::int32_t> ranks, int n, int type,
                   std::span<const CardValue> lastCards, int lastN, int lastType)
{
    if (type != lastType)
        return type > lastType && type > PlayTriplesSingles;
    if (n != lastN)
        return false;
    if (ranks.empty() || lastCards.empty())
        return false;
    const CardValue first = lastCards[0];
    const int rankToBeat = IsWildCard(first) ? CardRepresentedRank(first) : CardRank(first);
    return ranks[0] > rankToBeat;
}
