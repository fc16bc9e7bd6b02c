// The table window's layout work at 1280x1024, offscreen: the play area laid out, a 17-card hand
// sorted and drawn and the whole window repainted, against one QWidget::grab of the same window
// in the same run (the ratio is printed; no time is asserted anywhere).
#include "platform/sound_device.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/display/hand_display.h"
#include "table/layout/layout_play_area.h"
#include "table/layout/layout_player_panels.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/sound/sound.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

CardValue Card(int rank, int suitBit)
{
    // The rank goes in bits 8 and up, and the suit bit in the low byte; for example, Card(15, 4)
    // is 0x0F04.
    return CardValue((std::uint32_t(rank) << 8) | std::uint32_t(suitBit));
}

// 17 cards in deal order, wild cards named so every step of the sort has work.
void DealHand()
{
    // With the wild rank 7 set by the benchmark, the two 7s (entries 1 and 12) are the wild cards.
    static const int ranks[17] = {5, 7, 15, 13, 5, 16, 10, 10, 3, 12, 14, 8, 7, 9, 11, 4, 6};
    static const int suits[17] = {8, 2, 4, 1, 4, 1, 8, 2, 1, 4, 8, 2, 4, 1, 2, 8, 4};
    SeatRecord &seat = g_Seats[0];
    seat.CardCount = 17;
    for (int i = 0; i < 17; ++i)
        seat.Cards[std::size_t(i)] = {Card(ranks[i], suits[i]), i};
}

std::int64_t Nanos(Clock::time_point from)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count();
}

void BM_LayoutHandAndRepaintVsGrab(benchmark::State &state)
{
    // The factory set here is reset to null at the end, as is g_MainForm, so neither global
    // outlives this benchmark.
    SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
    MainForm form;
    g_MainForm = &form;
    form.SizeForScreen({1280, 1024});
    InitPictureIds();
    LayoutPlayerPanels();
    form.show();
    LayoutPlayArea();
    ResetTable();
    g_nWildRank = 7;
    g_bWildActive = true;
    DealHand();
    // Lays the hand out: the first card sits (17 × 0.11 + 0.39) × 90 = 203.4 pixels left of the
    // seat's origin, and each next card is shifted by 22% of a card's width.
    for (int i = 0; i < 17; ++i) {
        ImageControl *card = form.cardImage0[std::size_t(i)];
        card->move(int(std::lround(g_Seats[0].OriginX - (17 * 0.11 + 0.39) * 90 +
                                   i * 0.22 * card->width())),
                   g_nHandTop);
    }
    // Handles the show and the moves before any timing starts.
    QApplication::processEvents();

    std::int64_t work = 0;
    std::int64_t grab = 0;
    for (auto _ : state) {
        // Re-dealt before the clock starts, so every iteration sorts the same deal order.
        DealHand();
        const Clock::time_point start = Clock::now();
        LayoutPlayArea();
        SortAndShowHand(0, 17);
        // `repaint` paints at once, so the painting falls inside the timed span.
        form.repaint();
        const std::int64_t a = Nanos(start);
        const Clock::time_point grabStart = Clock::now();
        benchmark::DoNotOptimize(form.grab());
        const std::int64_t b = Nanos(grabStart);
        work += a;
        grab += b;
        // Only the layout, sort and repaint count as the iteration's time; the grab is kept apart
        // for the ratio.
        state.SetIterationTime(double(a) / 1e9);
    }
    state.counters["layout_ms"] =
        benchmark::Counter(double(work) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["grab_ms"] =
        benchmark::Counter(double(grab) / 1e6, benchmark::Counter::kAvgIterations);
    // Below 1, the layout work took less time than one grab of the window.
    state.counters["ratio_to_grab"] = grab > 0 ? double(work) / double(grab) : 0;
    g_MainForm = nullptr;
    SetSoundDeviceFactory(nullptr);
}
BENCHMARK(BM_LayoutHandAndRepaintVsGrab)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
