/*
 * Hides the played-card pictures named in the trick rows, and moves a seat's current play into its
 * previous row. Both functions end any last-trick view first.
 */
#include "game/handlers/trick_pictures.h"

#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/display/last_trick_view.h"
#include "table/main_form.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kTrickCountEntry = 17;
constexpr int kPicturesPerSeat = 17;

bool ValidEntry(int entry)
{
    return entry >= 0 && entry < kPicturesPerSeat;
}

int EntriesInUse(const TrickRow &row)
{
    // Entry 17 holds the count, clamped to 0..17, so a count of 40 reads as 17 and a count of -3
    // reads as 0.
    return std::clamp<int>(row[kTrickCountEntry], 0, kTrickCountEntry);
}

} // namespace

void HideTrickCards(MainForm &form, int p, const TrickRow &row)
{
    // The trick changes: a last-trick view on show ends first, or its end would bring the
    // cards back.
    EndLastTrickView(form);
    for (int k = 0; k < EntriesInUse(row); ++k) {
        if (ImageControl *card = form.CardPicture(p, row[std::size_t(k)]))
            card->hide();
    }
}

void KeepAsPreviousPlay(MainForm &form, int p)
{
    // Positions outside 0..3 would index past the four rows.
    if (p < 0 || p > 3)
        return;
    EndLastTrickView(form);
    TrickRow &now = g_TrickNow[std::size_t(p)];
    TrickRow &prev = g_TrickPrev[std::size_t(p)];
    // The old previous play is hidden before its row is overwritten; otherwise those pictures
    // would stay on show with no row naming them.
    HideTrickCards(form, p, prev);
    prev[kTrickCountEntry] = now[kTrickCountEntry];
    for (int k = 0; k < EntriesInUse(now); ++k) {
        const int entry = now[std::size_t(k)];
        if (!ValidEntry(entry))
            continue;
        if (ImageControl *card = form.CardPicture(p, entry))
            card->hide();
        // Entries that fail the range check leave the previous row's old value in that slot.
        prev[std::size_t(k)] = std::int16_t(entry);
    }
}
