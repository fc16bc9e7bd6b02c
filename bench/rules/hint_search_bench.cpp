// FindBeatingPlays against a 17-card hand (a Vexar's hand after the bottom cards) with 0, 2 and
// 5 wild cards, for a play to beat of every type at its lowest rank, so that every start rank
// is tried; and the play operation's analysis of a 16- and a 17-card selection of that hand.
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "rules/hand_selection.h"
#include "rules/hint_search.h"
#include "rules/play_recognition.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

// Named, so that a unity build keeps it apart from the other benchmark's helpers.
namespace hint_bench {

constexpr int kHandSize = 17;

constexpr CardValue HandCard(int rank, int wildFlag, int id)
{
    return static_cast<CardValue>(id << 24 | wildFlag << 16 | rank << 8 | 1 << (id % 4));
}

// The wild cards in front (the hand sort puts them there, printed with the wild rank 9), then
// natural cards highest first, with pairs, triples and a four among them.
std::vector<CardValue> Hand(int wilds)
{
    static const int kRanks[] = {15, 14, 14, 13, 12, 12, 11, 10, 10, 10, 9,
                                 8,  8,  7,  6,  6,  6,  5,  5,  5,  5,  4};
    std::vector<CardValue> hand;
    for (int i = 0; i < wilds; ++i)
        hand.push_back(HandCard(9, 1, i));
    for (int i = 0; hand.size() < kHandSize; ++i)
        hand.push_back(HandCard(kRanks[i], 0, 20 + i));
    return hand;
}

// The lowest play of each type, 1..9.
std::vector<CardValue> PlayToBeat(int type)
{
    static const std::vector<int> kPlays[] = {{},
                                              {3},
                                              {3, 3},
                                              {3, 4, 5, 6, 7},
                                              {3, 3, 4, 4, 5, 5},
                                              {3, 3, 3, 4, 4, 4},
                                              {3, 3, 3},
                                              {3, 3, 3, 4},
                                              {11, 11, 11},
                                              {3, 3, 3, 3}};
    std::vector<CardValue> cards;
    for (int rank : kPlays[type])
        cards.push_back(HandCard(rank, 0, 100 + static_cast<int>(cards.size())));
    return cards;
}

void BM_FindBeatingPlays(benchmark::State &state)
{
    const int type = static_cast<int>(state.range(0));
    const std::vector<CardValue> hand = Hand(static_cast<int>(state.range(1)));
    const std::vector<CardValue> last = PlayToBeat(type);
    int candidates = 0;
    for (auto _ : state) {
        const HintList list = FindBeatingPlays(type, static_cast<int>(last.size()), last, hand);
        candidates = list.count;
        benchmark::DoNotOptimize(list);
    }
    state.counters["candidates"] = candidates;
}

BENCHMARK(BM_FindBeatingPlays)
    ->ArgNames({"type", "wilds"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 9, 1), {0, 2, 5}})
    ->Unit(benchmark::kMicrosecond);

// Collecting the raised cards and reading them, leading (every sequence type is tried).
void BM_AnalyseRaisedSelection(benchmark::State &state)
{
    const std::vector<CardValue> hand = Hand(static_cast<int>(state.range(1)));
    RaisedSlots raised;
    for (int i = 0; i < state.range(0); ++i)
        raised.set(static_cast<std::size_t>(i));
    for (auto _ : state) {
        const HandSelection sel = CollectSelection(hand, raised);
        benchmark::DoNotOptimize(AnalysePlay(PlayNone, sel.n, sel.Cards()));
    }
}

BENCHMARK(BM_AnalyseRaisedSelection)
    ->ArgNames({"cards", "wilds"})
    ->ArgsProduct({{16, 17}, {0, 2, 5}})
    ->Unit(benchmark::kNanosecond);

} // namespace hint_bench
