/*
 * Swaps each seat's current-trick pictures for its previous-trick pictures, then undoes exactly
 * that swap. ShowLastTrickView records in g_shown and g_hidden only the pictures whose visibility
 * it changed, and starts Timerformer. EndLastTrickView takes both lists and stops the timer. It
 * hides what was shown and shows a hidden card again only if that card is still in g_TrickNow.
 * QPointer skips pictures deleted in between.
 */
#include "table/display/last_trick_view.h"

#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/main_form.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kTrickCount = 17; // element [p][17] of a trick table: the count
constexpr int kCardPictures = 17;

struct Changed
{
    int p;
    std::int16_t entry;
    QPointer<ImageControl> card;
};

// What the view on show changed: the previous plays it showed and the cards it hid.
std::vector<Changed> g_shown;
std::vector<Changed> g_hidden;

template<typename Row, typename Visit> void ForEachCard(const Row &row, Visit visit)
{
    // The count is clamped to 0..17, so a bad count never reads past the 17 entries; entries
    // outside 0..16 name no card picture and are skipped.
    const int count = std::clamp<int>(row[kTrickCount], 0, kTrickCount);
    for (int i = 0; i < count; ++i) {
        const int picture = row[std::size_t(i)];
        if (picture >= 0 && picture < kCardPictures)
            visit(std::int16_t(picture));
    }
}

bool InCurrentTrick(int p, std::int16_t entry)
{
    bool found = false;
    ForEachCard(g_TrickNow[std::size_t(p)], [&](std::int16_t e) { found = found || e == entry; });
    return found;
}

} // namespace

void ShowLastTrickView(MainForm &form)
{
    g_shown.clear();
    g_hidden.clear();
    for (int p = 0; p < 4; ++p) {
        ForEachCard(g_TrickNow[std::size_t(p)], [&](std::int16_t entry) {
            ImageControl *card = form.CardPicture(p, entry);
            if (card && !card->isHidden()) {
                card->hide();
                g_hidden.push_back({p, entry, card});
            }
        });
        ForEachCard(g_TrickPrev[std::size_t(p)], [&](std::int16_t entry) {
            ImageControl *card = form.CardPicture(p, entry);
            if (!card)
                return;
            // Only cards that were hidden are recorded, so a previous-trick card that already
            // showed keeps showing after the view ends.
            if (card->isHidden())
                g_shown.push_back({p, entry, card});
            card->show();
            card->raise();
        });
    }
    for (int i = 0; i < 3; ++i)
        form.Operation[std::size_t(i)]->raise();
    form.Timerformer->start();
}

void EndLastTrickView(MainForm &form)
{
    const std::vector<Changed> shown = std::exchange(g_shown, {});
    const std::vector<Changed> hidden = std::exchange(g_hidden, {});
    // The view counts as on show when the timer still runs or something was changed. A second
    // call, or a call with no view, therefore returns without touching cards or g_bLastTrickOK.
    const bool onShow = form.Timerformer->isActive() || !shown.empty() || !hidden.empty();
    form.Timerformer->stop();
    if (!onShow)
        return;
    for (const Changed &c : shown) {
        if (c.card)
            c.card->hide();
    }
    // Only what is still the seat's current trick comes back.
    for (const Changed &c : hidden) {
        if (c.card && InCurrentTrick(c.p, c.entry)) {
            c.card->show();
            c.card->raise();
        }
    }
    g_bLastTrickOK = true;
}
