/*
 * Clears the table display in one pass over the window's controls and the shared game state. It
 * closes the speech bubbles, recomputes the card fan origins from the current scale, hides the
 * card pictures and piles, zeroes the trick tables and counters, and sets the multiplier back to
 * 1. The reconnection check decides whether the attempt counters are cleared as well. The
 * last-trick view is ended only after the trick tables are zeroed, so it puts nothing back.
 */
#include "table/layout/reset_table.h"

#include "rules/cards.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/controls/image_control.h"
#include "table/dialogs/reconnect_form.h"
#include "table/display/last_trick_view.h"
#include "table/display/multiplier_label.h"
#include "table/display/speak_box.h"
#include "table/layout/layout_units.h"
#include "table/main_form.h"

#include <QApplication>
#include <QByteArray>
#include <QLabel>
#include <QLatin1Char>
#include <QLatin1String>
#include <QString>
#include <QWidget>

#include <cstddef>

using namespace layout;

namespace {

struct FanOrigin
{
    float x, y;
};
// Starting points of the card fans per screen position, in design units.
constexpr FanOrigin kFanOrigin[4] = {{500, 430}, {170, 300}, {300, 195}, {550, 300}};
// Top of the local hand in design units; it is scaled into g_nHandTop on each reset.
constexpr float kHandTop = 565;

// Matches only a tag of exactly six characters: a digit 0 to 3 and then "speak". For example,
// "2speak" passes, while "4speak" and "12speak" fail.
bool IsSpeechBubbleTag(const QString &tag)
{
    return tag.size() == 6 && tag.at(0) >= QLatin1Char('0') && tag.at(0) <= QLatin1Char('3') &&
           tag.mid(1) == QLatin1String("speak");
}

void CloseSpeechBubbles()
{
    // The bubbles are separate windows, so they are looked for among the application's top-level
    // windows rather than among the form's children.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (IsSpeechBubbleTag(w->property("Tag").toString()))
            UnloadSpeakBox(w);
    }
}

} // namespace

bool ReconnectionRunning()
{
    MainForm *form = g_MainForm;
    if (!form)
        return false;
    // A null worker means no reconnection is running; otherwise either of its two timers being
    // active counts as running.
    const ReconnectForm *worker = form->frmReconnect.IfLoaded();
    return worker && (worker->TimerReconnect->isActive() || worker->TimerCount->isActive());
}

void ResetTable()
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    MainForm &f = *form;

    // 1-3.
    CloseSpeechBubbles();
    for (ImageControl *bubble : f.Speak)
        bubble->hide();
    if (QWidget *talk = f.Talk.IfLoaded())
        talk->hide();

    // 4.
    for (std::size_t p = 0; p < 4; ++p) {
        // The origins are scaled on every reset, so they follow the current scale factors. For
        // example, position 1 at scale 0.8 gives (136, 240).
        g_Seats[p].OriginX = Px(X(kFanOrigin[p].x));
        g_Seats[p].OriginY = Px(Y(kFanOrigin[p].y));
    }
    g_nHandTop = Px(Y(kHandTop));

    // 5-10.
    for (ImageControl *card : f.cardImage0) {
        card->hide();
        card->setEnabled(true);
        // The local hand's pictures return to the scaled design size and to the enabled state,
        // whatever the last hand left them at.
        SizeDesign(card, 90, 120);
    }
    for (auto *array : {&f.cardImage1, &f.cardImage2, &f.cardImage3})
        for (ImageControl *card : *array)
            card->hide();
    for (ImageControl *pile : f.shanImage)
        pile->hide();
    for (ImageControl *button : f.Operation)
        button->hide();
    f.ucTimeFrame->hide();
    f.Number->hide();
    f.imgDizhu->hide();
    for (ImageControl *marker : f.first)
        marker->hide();

    // 11-17.
    for (auto &row : g_TrickNow)
        row.fill(0);
    for (auto &row : g_TrickPrev)
        row.fill(0);
    g_bBidding = false;
    g_nBidTick = 0;
    g_NextPic.fill(0);
    g_nSpeakSeat = 0;
    if (!ReconnectionRunning()) {
        g_nReconnectTries = 0;
        g_nReconnectSecs = 0;
    }
    for (SeatRecord &seat : g_Seats)
        seat.CardCount = 0;
    g_Bombs.fill(0);

    // 18-19. The multiplier reads 1 again, just above the bottom bar.
    f.imgBeishu->move(5, f.imgDilan->y() - 40);
    // Keeps the multiplier caption above its badge picture, which was just moved.
    f.lblBeishu->raise();
    ShowMultiplier(f, QStringLiteral("1")); // on the badge, at its inset
    g_nMultiple = 1;
    g_nBidTurns = 0;

    // 20-22.
    f.imgDiPai->hide();
    f.imgQuonPi->ClearPicture();
    f.imgQuonPi->hide();
    f.bombPlayer->hide();
    // The bomb animation goes back to its scaled design size and place, and gets an empty frame
    // array so no frame of the last bomb remains.
    SizeDesign(f.bombPlayer, 225, 225);
    PlaceDesign(f.bombPlayer, 400, 280);
    f.bombPlayer->LoadAnimatedGIF_Array(QByteArray());

    // 23-24.
    for (QLabel *caption : f.lbfont)
        caption->hide();
    // The wealth caption reads 1 again while it is hidden.
    f.lbwealth->setText(QStringLiteral("1"));
    f.lbwealth->hide();
    f.Imgwealth->hide();

    // A last-trick view notes the pictures it changed; with the trick tables cleared its end
    // could only hide what a later hand shows in them, so it ends here, putting nothing back.
    EndLastTrickView(f);
}
