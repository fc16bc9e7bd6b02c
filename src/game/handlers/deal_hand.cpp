/*
 * Reads the dealt cards from a deal block and animates the deal. ReadDealtCards checks every card
 * before anything changes. DealHand stores each card in the local seat. For the first three cards,
 * DealtCardFlights sends a card to each of the four seats through Fly. Fly starts trmMovePai and
 * polls until Arrived holds or the time limit passes. The cards then appear one by one, the hand
 * is sorted and shown, and the other seats get full counts. A TableWatch taken at the start ends
 * the deal when the table is left during any wait.
 */
#include "game/handlers/deal_hand.h"

#include "game/connection/handler_guard.h"
#include "platform/clock.h"
#include "platform/waits.h"
#include "rules/card_fields.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/display/hand_display.h"
#include "table/display/local_card_pictures.h"
#include "table/layout/layout_units.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>

using namespace layout;

namespace {

constexpr int kFlightPollMs = 5;
constexpr int kCardAppearMs = 30;
constexpr int kAnimatedCards = 3;
constexpr int kLargeCardBack = 400;
constexpr int kDealSoundVolume = 3000;
const QString kDealSound = QStringLiteral("sys010.wav");

// The face-down piles of screen positions 1..3 (shanImage 0..2) after card 0, 1 and 2 reached
// them: one card, two cards, then the whole hand.
constexpr int kPilePicture[3][kAnimatedCards] = {{260, 263, 269}, {261, 264, 270}, {262, 265, 271}};

enum class Flight { Down, Right, Up, Left };

void SetDirection(std::optional<Flight> to)
{
    // At most one direction flag is set; std::nullopt clears all four.
    g_bMoveDown = to == Flight::Down;
    g_bMoveRight = to == Flight::Right;
    g_bMoveUp = to == Flight::Up;
    g_bMoveLeft = to == Flight::Left;
}

// The flying card stops, wherever it is.
void EndFlight()
{
    SetDirection(std::nullopt);
    if (MainForm *form = g_MainForm) {
        form->trmMovePai->stop();
        form->imgCardMove->hide();
    }
}

bool Arrived(const QWidget &card, Flight to)
{
    switch (to) {
    case Flight::Down:
        // A flight arrives on reaching or passing its scaled finish line: downward, once y is at
        // least Y(kFlightBottomTop).
        return !(float(card.y()) < Y(kFlightBottomTop));
    case Flight::Right:
        return !(float(card.x()) < X(kFlightRightLeft));
    case Flight::Up:
        return !(float(card.y()) > Y(kFlightTopTop));
    case Flight::Left:
        return !(float(card.x()) > X(kFlightLeftLeft));
    }
    // Any other value counts as arrived, so the polling loop cannot run on it.
    return true;
}

// One flight of the deal's card from the deck towards `to`, moved by trmMovePai. picture 0
// keeps what imgCardMove shows. False when the table was left during the flight.
bool Fly(Flight to, int picture, const TableWatch &watch)
{
    MainForm &f = *g_MainForm;
    ImageControl *card = f.imgCardMove;
    if (picture > 0)
        LoadGifResource(picture, kGifType, card);
    card->move(Px(X(kFlightStartLeft)), f.imgFaPai->y());
    card->show();
    card->raise();
    SetDirection(to);
    f.trmMovePai->start();
    const std::uint32_t start = platform::TickCountMs();
    // The loop ends on arrival or after kFlightMaxMs. The unsigned subtraction keeps the elapsed
    // time right across a wrap of the tick counter.
    while (!Arrived(*card, to) && platform::TickCountMs() - start < std::uint32_t(kFlightMaxMs)) {
        WaitMsWithMessages(kFlightPollMs);
        // The flight is stopped and hidden here, since the caller returns at once without cleaning
        // up.
        if (watch.Left()) {
            EndFlight();
            return false;
        }
    }
    f.trmMovePai->stop();
    card->hide();
    return true;
}

void ShowPile(ImageControl *pile, int picture, bool first)
{
    LoadGifResource(picture, kGifType, pile);
    // A stretched pile keeps its size; otherwise it takes the picture's size.
    if (!pile->Stretch())
        pile->AdjustToPicture();
    if (first)
        pile->show();
}

// The four flights of card i (0..2): bottom, right, top, left. False when the table was left.
bool DealtCardFlights(int i, const TableWatch &watch)
{
    if (g_bSystemSound) {
        PlayWave(g_sKestDir + kDealSound, false);
        SetWaveVolume(kDealSoundVolume);
    }
    // The bottom seat's flight shows the large card back its pile shows.
    if (!Fly(Flight::Down, kLargeCardBack, watch))
        return false;
    MainForm &f = *g_MainForm;
    // The local face-down pile is placed and shown once, after the first card's downward flight.
    if (i == 0) {
        PlaceDesign(f.imgMyPaiBei, 468, 528);
        SizeDesign(f.imgMyPaiBei, 90, 118);
        f.imgMyPaiBei->SetStretch(true);
        LoadGifResource(kLargeCardBack, kGifType, f.imgMyPaiBei);
        f.imgMyPaiBei->show();
    }
    const struct
    {
        Flight to;
        int pile; // shanImage index: screen position - 1
    } others[] = {{Flight::Right, 2}, {Flight::Up, 1}, {Flight::Left, 0}};
    for (const auto &o : others) {
        const int single = kPilePicture[o.pile][0];
        // Each flight shows the one-card picture. The pile then takes its picture for card i: for
        // card 1, the pile at index 2 shows kPilePicture[2][1], which is 265.
        if (!Fly(o.to, single, watch))
            return false;
        // The pile is shown with the first card; later cards only change its picture.
        ShowPile(g_MainForm->shanImage[std::size_t(o.pile)], kPilePicture[o.pile][i], i == 0);
    }
    SetDirection(std::nullopt);
    return true;
}

} // namespace

std::optional<std::array<CardValue, kDealtCards>> ReadDealtCards(const InstructionBlock &msg)
{
    std::array<CardValue, kDealtCards> cards{};
    for (int i = 0; i < kDealtCards; ++i) {
        const CardValue v = ReadLE32(msg, kDealFirstCardByte + 4 * i);
        const int suit = CardSuitBit(v);
        const int rank = CardRank(v);
        // The suit must be exactly one of the four bits 1, 2, 4 or 8, and one bad card rejects the
        // whole block.
        if ((suit != 1 && suit != 2 && suit != 4 && suit != 8) || rank < kRankLowest ||
            rank > kRankJoker)
            return std::nullopt;
        cards[std::size_t(i)] = v;
    }
    return cards;
}

void DealHand(const InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    const auto cards = ReadDealtCards(msg);
    // A bad block or a missing form changes nothing.
    if (!form || !cards)
        return;
    const TableWatch watch;
    SeatRecord &hand = g_Seats[0];

    form->imgFaPai->show();
    form->imgFaPai->raise();
    for (int i = 0; i < kDealtCards; ++i) {
        // Storing stops once the seat's card array is full, or if its count is out of range.
        if (hand.CardCount < 0 || hand.CardCount >= int(hand.Cards.size()))
            break;
        // The picture index is the deal order i, which the later layout loop looks up.
        hand.Cards[std::size_t(hand.CardCount)] = {(*cards)[std::size_t(i)], i};
        ++hand.CardCount;
        g_MainForm->cardImage0[std::size_t(i)]->SetStretch(true);
        ShowCard(0, i, CardPicCode((*cards)[std::size_t(i)]));
        // Only the first three cards fly; false means the table was left and nothing else runs.
        if (i < kAnimatedCards && !DealtCardFlights(i, watch))
            return;
    }
    form = g_MainForm;
    form->imgMyPaiBei->hide();

    // The cards appear one by one, from the left.
    const float w = float(form->cardImage0[0]->width());
    const int n = hand.CardCount;
    for (int i = 0; i < n; ++i) {
        const int picIndex = hand.Cards[std::size_t(i)].PicIndex;
        ImageControl *card = LocalCardPicture(picIndex);
        if (!card)
            continue;
        // The hand is centred on OriginX. With n = 10, a scale of 1 and w = 90, the first card
        // sits 134.1 pixels left of OriginX, and each next card sits 19.8 further right.
        const float left = float(hand.OriginX) - (float(n) * 0.11f + 0.39f) * 90 * g_sngScaleX +
                           float(i) * 0.22f * w;
        card->move(Px(left), g_nHandTop);
        card->show();
        card->raise();
        WaitMsWithMessages(kCardAppearMs);
        if (watch.Left())
            return;
    }
    form = g_MainForm;

    form->imgFaPai->hide();
    form->imgDiPai->move(form->imgFaPai->pos());
    LoadGifResource(kLargeCardBack, kGifType, form->imgDiPai);
    form->imgDiPai->show();
    form->imgDiPai->raise();

    SortAndShowHand(0, hand.CardCount);
    // The form is checked again after sorting before it is used.
    if (!(form = g_MainForm))
        return;
    for (std::size_t k = 1; k <= 3; ++k) {
        // Seats 1 to 3 get the full count with picture indices in order and no card values.
        g_Seats[k].CardCount = kDealtCards;
        for (int i = 0; i < kDealtCards; ++i)
            g_Seats[k].Cards[std::size_t(i)].PicIndex = i;
    }
    form->imgLocation->raise();
    form->Location->raise();
    form->imgword1->raise();
    form->imgword2->raise();
}
