#include "game/handlers/other_play.h"

#include "game/handlers/bomb_report.h"
#include "game/handlers/play_report.h"
#include "game/handlers/trick_pictures.h"
#include "platform/trace.h"
#include "platform/windows_path.h"
#include "rules/bit_index.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "state/turn_plays.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/display/hand_display.h"
#include "table/main_form.h"
#include "table/sound/sound.h"

#include <QLatin1String>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace play_report;

namespace {

constexpr int kJokerRank = 16;
constexpr int kJokerFace = 17;
constexpr int kSoundVolume = 3000;
constexpr int kBombBubble = 216;    // + 4p
constexpr int kOneCardPile = 259;   // + p
constexpr int kTwoCardPile = 262;   // + p
constexpr int kAlarmBubbleBase = 5; // g_BubbleRes(5 + p)

void PlayTableSound(const char *file)
{
    if (!g_bSystemSound)
        return;
    PlayWave(platform::ProgramFolder() + QLatin1String(file), false);
    SetWaveVolume(kSoundVolume);
}

void ShowBubble(ImageControl *bubble, int pictureId)
{
    LoadGifResource(pictureId, QStringLiteral("GIF"), bubble);
    bubble->AdjustToPicture(); // a bubble takes its picture's size
    bubble->show();
    bubble->raise();
}

// The design Left of the fan's origin for a play of n cards by position p (1..3).
float FanOrigin(int p, int n)
{
    static constexpr float kOrigins[4][3] = {
        {165, 420, 625}, {165, 380, 625}, {155, 320, 525}, {100, 275, 325}};
    const int row = n <= 2 ? 0 : n <= 5 ? 1 : n <= 9 ? 2 : 3;
    return kOrigins[row][p - 1];
}

int CardFace(const InstructionBlock &msg, int k)
{
    const int rank = msg[RankByte(k)];
    return BitToIndex(msg[CardByte(k)] & 15) * 16 + (rank == kJokerRank ? kJokerFace : rank);
}

// Lays out and shows the cards of the play: slot i of the seat is drawn into element i and the
// seat record's slot i names the picture to place. Returns the cards drawn; a seat has 17
// pictures, so a play past them is drawn only as far as they go.
int DrawPlay(MainForm &form, const InstructionBlock &msg, int p)
{
    const int n = msg[kCountByte];
    SeatRecord &seat = g_Seats[std::size_t(p)];
    const float sx = g_sngScaleX;
    const float sy = g_sngScaleY;
    const int first = std::clamp(g_NextPic[std::size_t(p)], 0, kMaxCards);
    const std::array<ImageControl *, 17> &cards = *form.CardImages(p);
    const float w = float(cards[0]->width());
    seat.OriginX = int(std::lrint(FanOrigin(p, n) * sx));
    int drawn = 0;
    for (int k = 0; k < n; ++k) {
        const int i = first + k;
        if (i >= kMaxCards) {
            platform::Trace("dropped", {QStringLiteral("seat out of card pictures"),
                                        QString::number(InstrPlayReport)});
            break;
        }
        ShowCard(p, i, CardFace(msg, k));
        if (!g_MainForm)
            return drawn;
        const int pic = seat.Cards[std::size_t(i)].PicIndex;
        ImageControl *card = form.CardPicture(p, pic);
        if (!card)
            continue;
        const float left =
            (0.11f * float(n) + 0.39f) * 90 * sx + float(seat.OriginX) + float(k) * 0.22f * w * sx;
        const int top = seat.OriginY + (p == 2 && sx < 1.0f ? 20 : 0);
        card->setGeometry(int(std::lround(left)), top, int(std::lround(80 * sx)),
                          int(std::lround(108 * sy)));
        card->SetStretch(true);
        card->show();
        card->raise();
        g_TrickNow[std::size_t(p)][std::size_t(drawn)] = std::int16_t(pic);
        ++drawn;
    }
    return drawn;
}

void WarnCardsLeft(MainForm &form, int p)
{
    const int left = g_Seats[std::size_t(p)].CardCount;
    if (left > 2)
        return;
    ImageControl *pile = form.shanImage[std::size_t(p - 1)];
    ImageControl *bubble = form.Speak[std::size_t(p)];
    pile->SetStretch(false);
    if (left == 0) {
        pile->hide();
        bubble->hide();
        return;
    }
    LoadGifResource((left == 1 ? kOneCardPile : kTwoCardPile) + p, QStringLiteral("GIF"), pile);
    pile->AdjustToPicture();
    PlayTableSound("\\..\\common\\dravik\\sys190.wav");
    pile->show();
    ShowBubble(bubble, PictureId(g_BubbleRes, kAlarmBubbleBase + p));
    if (left == 1 && p == g_nVexarPos) {
        static constexpr float kAlarmAt[4][2] = {{0, 0}, {160, 320}, {330, 160}, {800, 320}};
        form.ucAlarm->move(int(std::lround(kAlarmAt[p][0] * g_sngScaleX)),
                           int(std::lround(kAlarmAt[p][1] * g_sngScaleY)));
        g_bAlarmGif = true;
        form.trmForUc->start();
    }
}

} // namespace

bool ShowOtherPlay(const InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return false;
    const int p = ScreenPosition(msg[kActorByte] & 15);
    const int n = msg[kCountByte];
    const int type = msg[kTypeByte];
    const int trick = msg[kTrickByte];

    if (IsBomb(type) && p != 0)
        ShowBubble(form->Speak[std::size_t(p)], kBombBubble + 4 * p);
    const bool newTrick = trick == kTrickLead || trick == kTrickOver;
    if (msg[kActionByte] == 0 || newTrick)
        g_vLastType = PlayNone;
    // The play to beat is taken whole before the bomb's wait: the local turn is already open,
    // and a play or hint made in the wait is judged against this play, not the one before it.
    // The local seat's own play is never the play to beat.
    if (p != 0) {
        g_vLastType = newTrick ? PlayNone : type;
        g_nLastCount = n;
        for (int k = 0; k < n; ++k)
            g_LastCards[std::size_t(k)] = ReadLE32(msg, CardByte(k));
    }
    PlayTableSound("\\..\\common\\kest\\sys070.wav");
    if (IsBomb(type) && !ShowBomb(*form, type, msg[RankByte(0)]))
        return false;
    form = g_MainForm;

    // The local seat's own play is on the table already.
    if (p == 0)
        return true;

    KeepAsPreviousPlay(*form, p);

    if (g_nSpeakSeat >= 0 && g_nSpeakSeat <= 3 && g_nSpeakSeat != p)
        form->Speak[std::size_t(g_nSpeakSeat)]->hide();
    g_nSpeakSeat = p;

    const int drawn = DrawPlay(*form, msg, p);
    if (!(form = g_MainForm))
        return false;
    SeatRecord &seat = g_Seats[std::size_t(p)];
    g_TrickNow[std::size_t(p)][17] = std::int16_t(drawn);
    seat.CardCount = std::max(0, seat.CardCount - n);
    g_NextPic[std::size_t(p)] = std::clamp(g_NextPic[std::size_t(p)], 0, kMaxCards) + drawn;
    WarnCardsLeft(*form, p);
    return true;
}
