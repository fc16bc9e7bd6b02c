// AnalysePlay over every selection of a 17-card hand (a Vexar's hand after the bottom cards),
// leading. The selections are laid out beforehand as the play operation passes them: natural
// cards first, wild cards last.
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "rules/play_recognition.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr int kHandSize = 17;
constexpr int kSelections = 1 << kHandSize;

constexpr CardValue Natural(int rank, int suitBit, int id)
{
    return static_cast<CardValue>(id << 24 | rank << 8 | suitBit);
}

constexpr CardValue Wild(int id)
{
    return static_cast<CardValue>(id << 24 | 1 << 16 | 7 << 8 | 4);
}

// A hand with `wilds` wild cards in front (the hand sort puts them there) and natural cards of
// mixed ranks highest first.
std::vector<CardValue> Hand(int wilds)
{
    static const int kRanks[] = {15, 14, 14, 13, 12, 11, 11, 10, 9, 9, 8, 6, 6, 5, 4, 3, 3};
    std::vector<CardValue> hand;
    for (int i = 0; i < wilds; ++i)
        hand.push_back(Wild(i));
    for (int i = 0; hand.size() < kHandSize; ++i)
        hand.push_back(Natural(kRanks[i], 1 << (i % 4), 20 + i));
    return hand;
}

struct Selections
{
    std::vector<CardValue> cards;     // every selection, one after another
    std::vector<std::uint32_t> start; // kSelections + 1 offsets into cards
};

Selections AllSelections(const std::vector<CardValue> &hand)
{
    Selections s;
    s.cards.reserve(static_cast<std::size_t>(kSelections) * kHandSize / 2);
    for (std::uint32_t mask = 0; mask < kSelections; ++mask) {
        s.start.push_back(static_cast<std::uint32_t>(s.cards.size()));
        for (bool wildPass : {false, true}) {
            for (int i = 0; i < kHandSize; ++i) {
                if ((mask >> i & 1u) && IsWildCard(hand[i]) == wildPass)
                    s.cards.push_back(hand[i]);
            }
        }
    }
    s.start.push_back(static_cast<std::uint32_t>(s.cards.size()));
    return s;
}

void BM_AnalyseEverySelection(benchmark::State &state)
{
    const Selections s = AllSelections(Hand(static_cast<int>(state.range(0))));
    std::int64_t readings = 0;
    for (auto _ : state) {
        for (int m = 0; m < kSelections; ++m) {
            const std::uint32_t first = s.start[m];
            const int n = static_cast<int>(s.start[m + 1] - first);
            benchmark::DoNotOptimize(
                AnalysePlay(PlayNone, n, std::span(s.cards).subspan(first, n)));
            readings += g_nPlayInfoCount;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSelections);
    state.counters["per_call"] = benchmark::Counter(
        kSelections, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["readings"] =
        benchmark::Counter(static_cast<double>(readings) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_AnalyseEverySelection)
    ->ArgName("wilds")
    ->Arg(0)
    ->Arg(2)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
