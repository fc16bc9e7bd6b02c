#include "rules/play_recognition.h"

#include "rules/card_fields.h"

#include <cstddef>

namespace {

constexpr int kWild = 0; // index of the wild cards in the counters

// The sequence types: cards per group, singles per group and the highest rank of the groups.
struct SequenceShape
{
    int type;
    int group;
    int attachment;
    int topRank;
};

constexpr SequenceShape kTriplesSingles{PlayTriplesSingles, 3, 1, kRankTen};
constexpr SequenceShape kTripleRun{PlayTripleRun, 3, 0, kRankTen};
constexpr SequenceShape kPairRun{PlayPairRun, 2, 0, kRankAce};
constexpr SequenceShape kStraight{PlayStraight, 1, 0, kRankAce};

// Leading tries every sequence type, in this order; the readings accumulate.
constexpr SequenceShape kLeadOrder[] = {kTriplesSingles, kTripleRun, kPairRun, kStraight};

// Whether n cards may be a play of a sequence type. A run of triples needs 9 cards when leading;
// 6 do only when following a run of triples.
bool SizeFits(int type, int n, bool leading)
{
    switch (type) {
    case PlayStraight:
        return n >= 5 && n <= 12;
    case PlayPairRun:
        return n % 2 == 0 && n >= 6;
    case PlayTripleRun:
        return n % 3 == 0 && (leading ? n > 6 : n >= 6);
    case PlayTriplesSingles:
        return n % 4 == 0 && n >= 4;
    default:
        return false;
    }
}

const SequenceShape *ShapeOf(int type)
{
    for (const SequenceShape &s : kLeadOrder) {
        if (s.type == type)
            return &s;
    }
    return nullptr;
}

// Writes `count` copies of rank into fields first .. first + count - 1 of a reading.
void Fill(PlayReading &row, int first, int count, int rank)
{
    for (int i = 0; i < count; ++i)
        row[first + i] = rank;
}

// Counts a reading into the table: it becomes the result of the analysis.
void Record(int type, int &result)
{
    g_PlayInfo[g_nPlayInfoCount][kReadingType] = type;
    ++g_nPlayInfoCount;
    result = type;
}

// Counters that MatchSequence can lay out in one reading: exactly n cards, all of ranks 3..15
// or wild, no more wild cards than the reading has room for.
bool CountersHold(const RankCounters &c, int n)
{
    if (c[kWild] < 0 || c[kWild] > kMaxReadingWilds || c[1] != 0 || c[2] != 0)
        return false;
    int total = c[kWild];
    for (int r = kRankLowest; r <= kRankTwo; ++r) {
        if (c[r] < 0)
            return false;
        total += c[r];
    }
    return total == n;
}

// The lowest rank 3..15 that is not among the first f card fields of row; 0 when all are.
int LowestRankNotInPlay(const PlayReading &row, int f)
{
    for (int r = kRankLowest; r <= kRankTwo; ++r) {
        bool inPlay = false;
        for (int i = 0; i < f && !inPlay; ++i)
            inPlay = row[kReadingCards + i] == r;
        if (!inPlay)
            return r;
    }
    return 0;
}

} // namespace

bool MatchSequence(int type, int n, int group, int attachment, int units, int topRank,
                   RankCounters &c)
{
    // Only shapes whose card fields fit a reading exactly are searched.
    if (n < 1 || n > kMaxReadingCards || group < 1 || units < 1 || attachment < 0 ||
        attachment > 1 || (group + attachment) * units != n || topRank > kRankTwo)
        return false;
    if (g_nPlayInfoCount < 0 || g_nPlayInfoCount >= kPlayInfoRows || !CountersHold(c, n))
        return false;

    bool noted = false;
    for (int s = kRankLowest; s <= topRank - units + 1; ++s) {
        // A start that fails leaves its fields in this row for the next start to overwrite.
        PlayReading &row = g_PlayInfo[g_nPlayInfoCount];
        const RankCounters saved = c;
        int w = 0; // wild cards used so far
        int f = 0; // card fields written so far
        bool ok = true;

        for (int k = 0; k < units && ok; ++k) {
            const int q = s + k;
            c[q] -= group;
            if (c[q] > 0) {
                ok = false; // more natural cards of rank q than the group takes
                break;
            }
            if (c[q] < 0) {
                c[kWild] += c[q];
                if (c[kWild] < 0) {
                    ok = false; // too few wild cards
                    break;
                }
                Fill(row, kReadingWilds + w, -c[q], q);
                w -= c[q];
                c[q] = 0;
            }
            Fill(row, kReadingCards + f, group, q);
            f += group;
        }

        // Every natural card left over must be a single, at most one per rank; without
        // attachments none may be left.
        for (int r = kRankLowest; ok && r <= kRankTwo; ++r) {
            if (c[r] >= 1) {
                c[r] -= attachment;
                if (c[r] > 0) {
                    ok = false;
                    break;
                }
                Fill(row, kReadingCards + f, attachment, r);
                f += attachment;
            }
        }

        if (ok) {
            c = saved;
            // The unused wild cards become singles of the lowest ranks not yet in the play.
            while (w < c[kWild]) {
                const int r = LowestRankNotInPlay(row, f);
                if (r == 0) {
                    ok = false;
                    break;
                }
                row[kReadingWilds + w] = r;
                row[kReadingCards + f] = r;
                ++w;
                ++f;
            }
        }
        if (ok) {
            row[kReadingType] = type;
            ++g_nPlayInfoCount;
            if (g_nPlayInfoCount == kPlayInfoRows)
                return false; // c is already restored
            noted = true;
        }
        c = saved;
    }
    return noted;
}

int AnalysePlay(int lastType, int n, std::span<const CardValue> cards)
{
    g_nPlayInfoCount = 0;
    if (n < 1 || n > kMaxReadingCards || static_cast<std::size_t>(n) > cards.size())
        return PlayNone;

    RankCounters c{};
    int jokers = 0;
    bool outsideRanks = false;
    for (int i = 0; i < n; ++i) {
        const CardValue v = cards[i];
        if (IsWildCard(v)) {
            ++c[kWild];
            continue;
        }
        const int rank = CardRank(v);
        if (rank >= kRankLowest && rank <= kRankTwo)
            ++c[rank];
        else if (rank == kRankJoker)
            ++jokers;
        else
            outsideRanks = true;
    }
    // Nothing outside the data model gets a reading that could not list all its cards.
    if (outsideRanks || c[kWild] > kMaxReadingWilds || (jokers > 0 && n > 2))
        return PlayNone;

    int result = PlayNone;
    PlayReading &first = g_PlayInfo[0];

    switch (n) {
    case 1:
        if (lastType == PlayNone || lastType == PlaySingle) {
            if (c[kWild] == 1)
                return PlayNone; // a wild card is never played alone
            first[kReadingCards] = CardRank(cards[0]);
            Record(PlaySingle, result);
            return result;
        }
        break;

    case 2:
        if (c[kWild] == 2)
            return PlayNone;
        if (lastType == PlayNone || lastType == PlayPair) {
            if (c[kWild] == 0) {
                if (CardRank(cards[0]) == CardRank(cards[1])) {
                    Fill(first, kReadingCards, 2, CardRank(cards[0]));
                    Record(PlayPair, result);
                    return result;
                }
            } else {
                // The wild card stands for the natural card's rank, also when its own printed
                // rank is the same: the play sends the represented rank of every wild card.
                const CardValue natural = IsWildCard(cards[0]) ? cards[1] : cards[0];
                const int r = CardRank(natural);
                if (r <= kRankTwo) {
                    first[kReadingWilds] = r;
                    Fill(first, kReadingCards, 2, r);
                    Record(PlayPair, result);
                    return result;
                }
            }
        }
        break;

    case 3:
        if (c[kWild] == 3)
            return PlayNone;
        for (int r = kRankLowest; r <= kRankTwo; ++r) {
            if (c[r] + c[kWild] == 3) {
                Fill(first, kReadingCards, 3, r);
                Fill(first, kReadingWilds, c[kWild], r);
                Record(r <= kRankTen ? PlayTriple : PlayHighTriple, result);
                return result;
            }
        }
        break;

    case 4:
        if (c[kWild] == 4)
            return PlayNone;
        for (int r = kRankLowest; r <= kRankTwo; ++r) {
            PlayReading &row = g_PlayInfo[g_nPlayInfoCount];
            if (c[r] + c[kWild] == 4) {
                Fill(row, kReadingCards, 4, r);
                Fill(row, kReadingWilds, c[kWild], r);
                Record(PlayFour, result);
                break;
            }
            if (r <= kRankTen && c[r] + c[kWild] == 3) {
                // A triple of r with one single: the natural card of another rank (the last
                // one in the given order).
                Fill(row, kReadingCards, 3, r);
                for (int i = 0; i < n; ++i) {
                    if (!IsWildCard(cards[i]) && CardRank(cards[i]) != r)
                        row[kReadingCards + 3] = CardRank(cards[i]);
                }
                if (c[kWild] == 0) {
                    Record(PlayTriplesSingles, result);
                } else if (c[kWild] == 1) {
                    row[kReadingWilds] = r;
                    Record(PlayTriplesSingles, result);
                    break;
                } else if (c[kWild] == 2) {
                    Fill(row, kReadingWilds, 2, r);
                    Record(PlayTriplesSingles, result);
                }
                // Three wild cards: the four of a kind at the natural card's rank takes the set.
            }
        }
        if (g_nPlayInfoCount > 0)
            return result;
        break;

    default:
        break;
    }

    if (jokers > 0)
        return PlayNone; // only singles and pairs hold a natural joker
    if (c[kWild] == 5 && n == 5)
        return PlayNone; // five wild cards alone are no play

    if (lastType <= PlayNone) {
        for (const SequenceShape &s : kLeadOrder) {
            if (!SizeFits(s.type, n, true))
                continue;
            if (g_nPlayInfoCount >= kPlayInfoRows)
                return PlayNone;
            const int units = n / (s.group + s.attachment);
            if (MatchSequence(s.type, n, s.group, s.attachment, units, s.topRank, c))
                result = s.type;
        }
    } else if (const SequenceShape *s = ShapeOf(lastType); s && SizeFits(s->type, n, false)) {
        if (g_nPlayInfoCount >= kPlayInfoRows)
            return PlayNone;
        const int units = n / (s->group + s->attachment);
        if (MatchSequence(s->type, n, s->group, s->attachment, units, s->topRank, c))
            result = s->type;
    }
    return result;
}
