#include "rules/hint_search.h"

#include "rules/card_fields.h"
#include "rules/play_recognition.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kHandWilds = 0; // index of the wild cards in the counters

// A candidate row has room for 5 represented ranks and 20 card ranks.
constexpr int kMaxHintWilds = kReadingCards - kReadingWilds;
constexpr int kMaxHintCards = kHintFields - kReadingCards;

// No play to beat holds more cards than the largest hand after the bottom cards.
constexpr int kMaxPlayCards = 17;

int HandSize(std::span<const CardValue> hand)
{
    return static_cast<int>(std::min<std::size_t>(hand.size(), kHandSlots));
}

void FillFields(HintReading &row, int first, int count, int rank)
{
    std::fill_n(row.begin() + first, count, rank);
}

// The candidate of `kind` that starts at rank s, or nothing. h is left changed; the caller
// restores it.
std::optional<HintReading> BuildCandidate(const CandidateKind &kind, int s, HandCounters &h)
{
    HintReading row{};
    std::array<bool, 19> taken{};
    int w = 0; // wild cards used
    int f = 0; // card fields written

    for (int k = 0; k < kind.units; ++k) {
        const int q = s + k;
        // A single group needs at least one natural card of its rank.
        if (kind.units == 1 && h[q] == 0)
            return std::nullopt;
        h[q] -= kind.group;
        if (h[q] < 0) {
            if (kind.type == PlaySingle)
                return std::nullopt; // a single is never a wild card
            h[kHandWilds] += h[q];
            if (h[kHandWilds] < 0 || w - h[q] > kMaxHintWilds)
                return std::nullopt; // too few wild cards, or more than a play may hold
            FillFields(row, kReadingWilds + w, -h[q], q);
            w -= h[q];
            h[q] = 0;
        }
        // Every group rank is taken, also one the natural cards fill: a single of a group's
        // rank would make the triple a four.
        taken[q] = true;
        FillFields(row, kReadingCards + f, kind.group, q);
        f += kind.group;
    }

    if (kind.attachment == 1) {
        for (int r = kRankLowest; r <= kRankTwo && f < kind.count; ++r) {
            if (!taken[r] && h[r] > 0) {
                taken[r] = true;
                --h[r];
                row[kReadingCards + f++] = r;
            }
        }
        if (f < kind.count && h[kHandWilds] + f < kind.count)
            return std::nullopt;
        // The wild cards left stand for the lowest ranks not yet in the play.
        while (f < kind.count) {
            int r = kRankLowest;
            while (r <= kRankTwo && taken[r])
                ++r;
            if (r > kRankTwo || w >= kMaxHintWilds)
                return std::nullopt;
            taken[r] = true;
            --h[kHandWilds];
            row[kReadingWilds + w++] = r;
            row[kReadingCards + f++] = r;
        }
    }
    row[kReadingType] = kind.type;
    return row;
}

// Whether the play button reads the cards the hint raises for this candidate as the candidate
// itself beating the play to beat. Another reading of the same cards that beats does not do:
// the row shown would not be the play made, and a later start offers those cards truthfully.
bool Accepted(const HintReading &candidate, std::span<const CardValue> hand,
              const PlayToBeat &toBeat)
{
    const std::optional<RaisedSlots> raised = HintSlots(candidate, toBeat.count, hand);
    if (!raised)
        return false;
    const int m = HintCardCount(candidate[kReadingType], toBeat.count);
    return PlayAcceptedAs(CollectSelection(hand, *raised), toBeat, candidate[kReadingType],
                          std::span(candidate).subspan(kReadingCards, m));
}

} // namespace

HandCounters CountHand(std::span<const CardValue> hand)
{
    HandCounters h{};
    const int size = HandSize(hand);
    for (int i = 0; i < size; ++i) {
        const CardValue v = hand[i];
        const int rank = CardRank(v);
        if (CardWildFlag(v) == 1)
            ++h[kHandWilds];
        else if (CardWildFlag(v) == 0 && rank >= kRankLowest && rank <= kRankJoker)
            ++h[rank];
    }
    return h;
}

std::optional<HintParameters> HintParametersOf(int lastType)
{
    switch (lastType) {
    case PlaySingle:
        return HintParameters{1, 0, kRankTwo, kRankLowest};
    case PlayPair:
        return HintParameters{2, 0, kRankTwo, kRankLowest};
    case PlayStraight:
        return HintParameters{1, 0, kRankAce, kRankLowest};
    case PlayPairRun:
        return HintParameters{2, 0, kRankAce, kRankLowest};
    case PlayTripleRun:
    case PlayTriple:
        return HintParameters{3, 0, kRankTen, kRankLowest};
    case PlayTriplesSingles:
        return HintParameters{3, 1, kRankTen, kRankLowest};
    case PlayHighTriple:
        return HintParameters{3, 0, kRankTwo, kRankJack};
    case PlayFour:
        return HintParameters{4, 0, kRankTwo, kRankLowest};
    default:
        return std::nullopt;
    }
}

void SearchCandidates(const CandidateKind &kind, HandCounters &h, std::span<const CardValue> hand,
                      const PlayToBeat &toBeat, HintList &list)
{
    if (kind.type < PlaySingle || kind.type > PlayFour || kind.group < 1 || kind.group > 4 ||
        kind.attachment < 0 || kind.attachment > 1 || kind.units < 1 ||
        kind.count != (kind.group + kind.attachment) * kind.units || kind.count > kMaxHintCards)
        return;
    int held = h[kHandWilds];
    for (int r = kRankLowest; r <= kRankJoker; ++r)
        held += h[r];
    if (held < kind.count)
        return;

    const int top = std::min(kind.topRank, kRankTwo);
    for (int s = std::max(kind.startRank, kRankLowest); s <= top - kind.units + 1; ++s) {
        if (list.Full())
            return;
        const HandCounters saved = h;
        const std::optional<HintReading> candidate = BuildCandidate(kind, s, h);
        h = saved;
        if (candidate && Accepted(*candidate, hand, toBeat))
            list.rows[list.count++] = *candidate;
    }
}

HintList FindBeatingPlays(int lastType, int lastCount, std::span<const CardValue> lastCards,
                          std::span<const CardValue> hand)
{
    HintList list;
    const std::optional<HintParameters> p = HintParametersOf(lastType);
    if (!p)
        return list;
    const PlayToBeat toBeat{
        lastType, lastCount,
        lastCards.first(std::min<std::size_t>(lastCards.size(), kMaxPlayCards))};

    // The play to beat by rank, a wild card at the rank it stood for.
    std::array<int, 19> played{};
    const int n = std::clamp(lastCount, 0, static_cast<int>(toBeat.cards.size()));
    for (int i = 0; i < n; ++i) {
        const CardValue v = toBeat.cards[i];
        const int r = IsWildCard(v) ? CardRepresentedRank(v) : CardRank(v);
        if (r < static_cast<int>(played.size()))
            ++played[r];
    }
    int start = 0;
    for (int r = kRankLowest; r <= kRankTwo && start == 0; ++r) {
        if (played[r] == p->group)
            start = std::max(r + 1, p->lowestStart);
    }

    HandCounters h = CountHand(hand);
    // A play to beat with no rank held exactly group times gives no start: nothing of its type.
    if (start != 0 && lastCount >= 1 && lastCount <= kMaxPlayCards) {
        const int units = lastCount / (p->group + p->attachment);
        SearchCandidates({lastType, lastCount, p->group, p->attachment, units, start, p->topRank},
                         h, hand, toBeat, list);
    }
    if (lastType < PlayHighTriple)
        SearchCandidates({PlayHighTriple, 3, 3, 0, 1, kRankJack, kRankTwo}, h, hand, toBeat, list);
    if (lastType < PlayFour)
        SearchCandidates({PlayFour, 4, 4, 0, 1, kRankLowest, kRankTwo}, h, hand, toBeat, list);
    return list;
}

int HintCardCount(int candidateType, int lastCount)
{
    if (candidateType >= PlaySingle && candidateType <= PlayTriplesSingles)
        return lastCount;
    if (candidateType == PlayHighTriple)
        return 3;
    if (candidateType == PlayFour)
        return 4;
    return 0;
}

std::optional<RaisedSlots> HintSlots(const HintReading &candidate, int lastCount,
                                     std::span<const CardValue> hand)
{
    const int m = HintCardCount(candidate[kReadingType], lastCount);
    if (m < 1 || m > kMaxHintCards)
        return std::nullopt;
    const int size = HandSize(hand);
    RaisedSlots raised;
    auto firstFree = [&](auto matches) {
        for (int j = 0; j < size; ++j) {
            if (!raised.test(static_cast<std::size_t>(j)) && matches(hand[j]))
                return j;
        }
        return -1;
    };
    for (int i = 0; i < m; ++i) {
        const int q = candidate[kReadingCards + i];
        int slot = firstFree([q](CardValue v) { return CardWildFlag(v) == 0 && CardRank(v) == q; });
        if (slot < 0)
            slot = firstFree([](CardValue v) { return CardWildFlag(v) == 1; });
        if (slot < 0)
            return std::nullopt;
        raised.set(static_cast<std::size_t>(slot));
    }
    return raised;
}
