// The end of the claiming (instruction 3): nobody claimed and the table is cleared, or the
// Vexar is named. Then his marker and claim bubble show, the indicator card flies from the
// bottom cards to its place and announces the wild rank, the bottom cards slide to the Vexar,
// and the local hand is sorted again with the wild cards in front; a local Vexar takes the five
// bottom cards into his hand, raised so that he sees which they are.
//
// The animations wait with the message loop running, so the table may be left meanwhile (the
// leave and a departure end the game, g_bInGame); the handler then stops where it woke.
#include "game/connection/handler_guard.h"
#include "game/hand_end.h"
#include "game/handlers/seat_panels.h"
#include "game/instruction_handlers.h"
#include "game/play/claim_answer.h"
#include "platform/waits.h"
#include "protocol/instruction_block.h"
#include "rules/bit_index.h"
#include "rules/card_fields.h"
#include "rules/card_format.h"
#include "rules/cards.h"
#include "rules/seat_position.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_loader.h"
#include "table/display/hand_display.h"
#include "table/display/hand_leftovers.h"
#include "table/layout/layout_units.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace vexar {
namespace {

using layout::Px;
using layout::X;
using layout::Y;

constexpr int kNobodyClaimed = 16;
constexpr int kIndicatorSuitByte = 14;
constexpr int kWildRankByte = 15;
constexpr int kBottomByte = 16;
constexpr int kBottomCards = 5;
constexpr int kHandPictures = 17; // cardImage0

constexpr int kClaimBubbleBase = 227;
constexpr int kVexarPileBase = 271;
constexpr int kMarkerWoman = 401;
constexpr int kMarkerMan = 402;

constexpr int kFlightSteps = 30;
constexpr int kSlideSteps = 10;

struct VexarReport
{
    int p = 0;                                    // the Vexar's screen position
    int wildRank = 0;                             // 3..15
    int indicatorPicture = 0;                     // the indicator's large face
    std::array<CardValue, kBottomCards> bottom{}; // read only for a local Vexar
};

// The report of a named Vexar, or nothing with the reason when a field cannot be used: a seat
// byte that names no seat, an indicator that is no card face, a bottom card outside the card
// format, or a local hand without room for the five.
std::optional<VexarReport> ReadVexarReport(const InstructionBlock &msg, QString *why)
{
    const int seatBit = msg[kSeatByte] & 0x0F;
    if (!IsSeatBit(seatBit)) {
        *why = QStringLiteral("Vexar without a seat bit");
        return std::nullopt;
    }
    const int suitBit = msg[kIndicatorSuitByte];
    const int rank = msg[kWildRankByte];
    if (!IsSuitBit(suitBit) || !IsPrintedRank(rank, false)) {
        *why = QStringLiteral("indicator card outside the card faces");
        return std::nullopt;
    }
    VexarReport r;
    r.p = ScreenPosition(seatBit);
    r.wildRank = rank;
    r.indicatorPicture = BitToIndex(suitBit) * 16 + rank;
    if (r.p != 0)
        return r;
    for (int i = 0; i < kBottomCards; ++i) {
        const CardValue card = ReadLE32(msg, kBottomByte + 4 * i);
        if (!IsCardInFormat(card)) {
            *why = QStringLiteral("bottom card outside the card format");
            return std::nullopt;
        }
        r.bottom[std::size_t(i)] = card;
    }
    if (g_Seats[0].CardCount < 0 || g_Seats[0].CardCount + kBottomCards > kHandPictures) {
        *why = QStringLiteral("no room in the hand for the bottom cards");
        return std::nullopt;
    }
    return r;
}

// Waits with the message loop running. False when the table window went or the game it
// started in was ended meanwhile (a leave or a departure), so the handler must not go on.
class TableWait
{
public:
    bool operator()(int ms) const
    {
        WaitMsWithMessages(ms);
        return !watch_.Left();
    }

private:
    TableWatch watch_;
};

void ShowVexarMarker(MainForm &form, int p)
{
    ImageControl &marker = *form.imgDizhu;
    LoadGifResource(g_PlayerInfo[std::size_t(p)].Sex != 0 ? kMarkerMan : kMarkerWoman,
                    layout::kGifType, &marker);
    static constexpr std::array<int, 4> kMarkerLeft{0, 125, 325, 775};
    if (p == 0)
        marker.move(form.imgBeishu->x() + Px(X(5)), form.imgBeishu->y() - Px(Y(70)));
    else
        marker.move(Px(X(float(kMarkerLeft[std::size_t(p)]))), Px(Y(100)));
}

// Another seat's hand grows to 17 face-down cards, with its claim bubble.
void GiveOtherSeatTheBottom(MainForm &form, int p)
{
    ImageControl &bubble = *form.Speak[std::size_t(p)];
    LoadGifResource(kClaimBubbleBase + 3 * p, layout::kGifType, &bubble);
    bubble.AdjustToPicture(); // a bubble takes its picture's size
    bubble.show();
    bubble.raise();
    SeatRecord &seat = g_Seats[std::size_t(p)];
    seat.CardCount = std::min(seat.CardCount + kBottomCards, int(seat.Cards.size()));
    for (int k = 12; k < kHandPictures; ++k)
        seat.Cards[std::size_t(k)].PicIndex = k;
    LoadGifResource(kVexarPileBase + p, layout::kGifType, form.shanImage[std::size_t(p - 1)]);
}

// Moves w from its place in `steps` equal steps of (dx, dy), waiting ms after each. The steps
// are taken from the start, so rounding to whole pixels does not add up.
bool Glide(QWidget &w, float dx, float dy, int steps, int ms, const TableWait &wait)
{
    const QPoint start = w.pos();
    for (int i = 1; i <= steps; ++i) {
        w.move(start.x() + Px(dx * float(i)), start.y() + Px(dy * float(i)));
        if (!wait(ms))
            return false;
    }
    return true;
}

// The indicator card flies from the bottom cards to its place and stays there.
bool FlyIndicator(MainForm &form, int picture, const TableWait &wait)
{
    ImageControl &flying = *form.imgQuonpMove;
    ImageControl &place = *form.imgQuonPi;
    layout::SizeDesign(&flying, 70, 90);
    flying.move(form.imgDiPai->pos());
    flying.raise();
    form.imgDiPai->raise();
    LoadGifResource(picture, layout::kGifType, &flying);
    flying.show();
    const auto Landed = [&](bool ok) {
        if (!ok && g_MainForm)
            flying.hide();
        return ok;
    };
    if (!Landed(wait(70)))
        return false;
    const float dx = float(place.x() - flying.x()) / kFlightSteps;
    const float dy = float(place.y() - flying.y()) / kFlightSteps;
    if (!Landed(Glide(flying, dx, dy, kFlightSteps, 10, wait)) || !Landed(wait(50)))
        return false;
    flying.hide();
    LoadGifResource(picture, layout::kGifType, &place);
    place.show();
    place.raise();
    return wait(500);
}

// The bottom cards slide towards the Vexar and go.
bool SlideBottomCards(MainForm &form, int p, const TableWait &wait)
{
    static constexpr std::array<std::array<float, 2>, 4> kStep{
        {{0, 23}, {-40, 0}, {0, -20}, {40, 0}}};
    const auto &step = kStep[std::size_t(p)];
    if (!Glide(*form.imgDiPai, X(step[0]), Y(step[1]), kSlideSteps, 10, wait))
        return false;
    form.imgDiPai->hide();
    return true;
}

// The local Vexar's five bottom cards join the hand behind its cards, the hand is sorted, and
// the five stay raised.
void TakeBottomCards(MainForm &form, const std::array<CardValue, kBottomCards> &bottom)
{
    SeatRecord &hand = g_Seats[0];
    const int first = hand.CardCount;
    const float w = float(form.cardImage0[0]->width());
    ImageControl *lead = form.CardPicture(0, first > 0 ? hand.Cards[0].PicIndex : 0);
    const int left = lead ? lead->x() : 0;
    for (int i = 0; i < kBottomCards; ++i) {
        const int k = first + i;
        hand.Cards[std::size_t(k)] = {bottom[std::size_t(i)], k};
        ShowCard(0, k, CardPicCode(bottom[std::size_t(i)]));
        if (!g_MainForm)
            return;
        ImageControl *picture = form.cardImage0[std::size_t(k)];
        picture->move(Px(float(left) + float(k) * 0.22f * w), g_nHandTop);
        picture->show();
        picture->raise();
    }
    hand.CardCount = first + kBottomCards;
    SortAndShowHand(0, hand.CardCount);
    if (!g_MainForm)
        return;
    for (const CardValue card : bottom) {
        for (int j = 0; j < hand.CardCount; ++j) {
            if (hand.Cards[std::size_t(j)].Value != card)
                continue;
            if (ImageControl *picture = form.CardPicture(0, hand.Cards[std::size_t(j)].PicIndex))
                picture->move(picture->x(), g_nHandTop - picture->height() / 5);
            break;
        }
    }
}

} // namespace
} // namespace vexar

void HandleVexar(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    // The claiming of a hand ends once: a second report would hand out the bottom again.
    if (g_bWildActive) {
        TraceIgnoredBlock(msg, QStringLiteral("claiming already ended this hand"));
        return;
    }
    std::optional<vexar::VexarReport> report;
    if (msg[kSeatByte] != vexar::kNobodyClaimed) {
        QString why;
        report = vexar::ReadVexarReport(msg, &why);
        if (!report) {
            TraceIgnoredBlock(msg, why);
            return;
        }
    }

    for (int q = 1; q <= 3; ++q)
        form->Speak[std::size_t(q)]->hide();
    g_bBidding = false;
    if (!report) {
        // Nobody claimed: the hand is given up and the table cleared.
        EndOpenHand(HandEnd::HandOnly);
        ResetTable();
        return;
    }
    // The claiming is over: no answer may leave any more.
    PutClaimButtonsAway(*form);

    g_bWildActive = true;
    g_nWildRank = report->wildRank;
    const int p = report->p;
    g_nVexarPos = p;
    vexar::ShowVexarMarker(*form, p);
    if (p != 0)
        vexar::GiveOtherSeatTheBottom(*form, p);
    form->imgDizhu->show();

    const vexar::TableWait wait;
    if (!vexar::FlyIndicator(*form, report->indicatorPicture, wait) ||
        !vexar::SlideBottomCards(*form, p, wait))
        return;

    if (p != 0)
        SortAndShowHand(0, g_Seats[0].CardCount);
    else
        vexar::TakeBottomCards(*form, report->bottom);
}
