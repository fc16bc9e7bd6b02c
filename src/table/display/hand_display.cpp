/*
 * Draws the card pictures of a seat. ShowCard turns a card code into a face picture once
 * IsRefusedCardCode has passed it, and SortAndShowHand orders a seat's card values in g_Seats and
 * then redraws every slot from its new value. Sorting moves only each CardSlot's Value; its
 * PicIndex stays put, so the pictures are redrawn in place and only the other seats' cards are
 * moved. LoadImageResource loads a picture with an optional new x and a state value, and
 * DirMatches tests the first file a pattern finds.
 */
#include "table/display/hand_display.h"

#include "rules/bit_index.h"
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/main_form.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

constexpr int kJokerFace = 17;
// Wild cards weigh 20, more than rank 15, so the descending sort puts them before ranks 3..15.
constexpr int kWildWeight = 20;

// A joker's code is its suit index * 16 + 17; the faces hold one joker picture for all.
int FaceCode(int code)
{
    // 33, 49 and 65 are the jokers of suit indexes 1, 2 and 3; index 0 already gives 17.
    if (code == 33 || code == 49 || code == 65)
        return kJokerFace;
    return code;
}

int Weight(CardValue v)
{
    const int rank = CardRank(v);
    // The wild rank counts as wild only while g_bWildActive is set.
    return g_bWildActive && rank == g_nWildRank ? kWildWeight : rank;
}

int CodeOf(CardValue v)
{
    const int rank = CardRank(v);
    // Example: rank 14 whose suit bit has index 2 gives 2 * 16 + 14 = 46; a joker of index 1 gives
    // 33, which FaceCode maps back to 17.
    return BitToIndex(CardSuitBit(v)) * 16 + (rank == kRankJoker ? kJokerFace : rank);
}

} // namespace

bool IsRefusedCardCode(int code)
{
    code = FaceCode(code);
    if (code > 127)
        return true;
    // Remainder and quotient truncate toward zero, so a negative code passes unless its
    // quotient is 0; it has no face, so nothing is drawn for it.
    const int rank = code % 16;
    const int suit = code / 16;
    // Rank fields 0..2 are refused only for suit quotients 0, 2, 3, 4, 6 and 7: 17 (rank 1, suit
    // 1) passes, while 2 (rank 2, suit 0) is refused.
    return rank < 3 && (suit == 0 || suit == 2 || suit == 3 || suit == 4 || suit == 6 || suit == 7);
}

void ShowCard(int pos, int index, int code)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    if (IsRefusedCardCode(code)) {
        // A refused code minimizes the table window and is reported through CardCodeRefused
        // instead of being drawn.
        form->showMinimized();
        emit form->CardCodeRefused(code);
        return;
    }
    std::array<ImageControl *, 17> *cards = form->CardImages(pos);
    // index is a picture slot among the seat's 17 card images; outside 0..16 nothing is drawn.
    if (!cards || index < 0 || index >= int(cards->size()))
        return;
    // Codes 64..127 pass the test above but have no face: nothing is drawn.
    const int id = PictureId(g_CardRes, FaceCode(code));
    // Only a positive id is loaded; otherwise the slot keeps the picture it had.
    if (id > 0)
        LoadGifResource(id, QStringLiteral("GIF"), (*cards)[std::size_t(index)]);
}

void SortAndShowHand(int pos, int n)
{
    MainForm *form = g_MainForm;
    std::array<ImageControl *, 17> *cards = form ? form->CardImages(pos) : nullptr;
    if (!cards)
        return;
    SeatRecord &seat = g_Seats[std::size_t(pos)];
    // n is limited to the seat's slot count; with n of 0 or 1 the order stays as it is.
    n = std::clamp(n, 0, int(seat.Cards.size()));
    // Returns a reference, so the swaps below change g_Seats itself.
    const auto slot = [&seat](int i) -> CardSlot & { return seat.Cards[std::size_t(i)]; };
    // Gives null for a PicIndex outside the 17 images, so such a slot is skipped.
    const auto picture = [cards](int picIndex) -> ImageControl * {
        return picIndex >= 0 && picIndex < int(cards->size()) ? (*cards)[std::size_t(picIndex)]
                                                              : nullptr;
    };

    if (pos == 0) {
        // The values move and the pictures stay: a card raised now would stand for whatever card
        // its picture shows after the sort, so every raised card goes back on the hand line.
        for (int i = 0; i < n; ++i) {
            if (ImageControl *card = picture(slot(i).PicIndex)) {
                card->hide();
                // Only cards above g_nHandTop, the raised ones, are moved, down onto that line,
                // keeping their x.
                if (card->y() < g_nHandTop)
                    card->move(card->x(), g_nHandTop);
            }
        }
    }

    // Only the values move; each slot keeps its picture.
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j)
            if (Weight(slot(i).Value) < Weight(slot(j).Value))
                std::swap(slot(i).Value, slot(j).Value);
    // With a wild rank active, each joker found is swapped with slot 0 in turn, so the last joker
    // scanned ends up first.
    if (g_bWildActive) {
        for (int i = 0; i < n; ++i)
            if (CardRank(slot(i).Value) == kRankJoker)
                std::swap(slot(i).Value, slot(0).Value);
    }
    // Equal ranks are then ordered by suit bit, highest first; each swap exchanges two cards of
    // the same rank, so the sequence of ranks stays as sorted.
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j)
            if (CardRank(slot(i).Value) == CardRank(slot(j).Value) &&
                CardSuitBit(slot(i).Value) < CardSuitBit(slot(j).Value))
                std::swap(slot(i).Value, slot(j).Value);

    const float sx = g_sngScaleX;
    const float w = float((*cards)[0]->width());
    for (int i = 0; i < n; ++i) {
        // Each slot's picture is redrawn from the value the slot now holds.
        ShowCard(pos, slot(i).PicIndex, CodeOf(slot(i).Value));
        // ShowCard can emit CardCodeRefused, so g_MainForm is checked again before its cards are
        // touched.
        if (!g_MainForm)
            return;
        ImageControl *card = picture(slot(i).PicIndex);
        if (!card)
            continue;
        // Seat 0's cards keep their places; the other seats are laid out again from the seat's
        // origin.
        if (pos != 0) {
            card->hide();
            float left =
                float(seat.OriginX) - (0.11f * float(n) + 0.39f) * 90 * sx + float(i) * 0.22f * w;
            // Seats 2 and up are shifted a further 100 * scale to the right.
            if (pos >= 2)
                left += 100 * sx;
            card->move(int(std::lround(left)), seat.OriginY);
        }
        // Raised in slot order, so each card lies over the ones before it.
        card->raise();
        card->show();
    }

    // The location and word pictures go back on top of the cards just raised.
    form->imgLocation->raise();
    form->Location->raise();
    form->imgword1->raise();
    form->imgword2->raise();
}

bool LoadImageResource(int resId, const QString & /*resType*/, const QString & /*tmpPath*/,
                       QLabel *img, int index, std::optional<int> value, std::optional<int> left)
{
    // The picture always loads as GIF, whatever the two string arguments say.
    LoadGifResource(resId, QStringLiteral("GIF"), img);
    // Only x changes; the picture keeps its y.
    if (left && img)
        img->move(*left, img->y());
    // The value is stored only for an index inside g_PicState.
    if (value && index >= 0 && index < int(g_PicState.size()))
        g_PicState[std::size_t(index)] = *value;
    // Returns true in every case, whether or not a picture loaded.
    return true;
}

bool DirMatches(const QString &path, const QString &name)
{
    const QFileInfo target(path);
    // The last part of the path serves as the file pattern; a path ending in a separator gives an
    // empty pattern and false.
    const QString pattern = target.fileName();
    if (pattern.isEmpty())
        return false;
    const QDir dir = target.dir();
    const QStringList found =
        dir.entryList({pattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // True only when the first match in name order equals name exactly: with "*.ini" finding a.ini
    // and b.ini, only "a.ini" matches.
    return !found.isEmpty() && found.first() == name;
}
