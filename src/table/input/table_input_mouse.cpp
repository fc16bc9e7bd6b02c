// The table window's mouse presses: the right click that plays the raised cards, and the left
// click that raises or lowers a card of the local hand.
#include "table/main_form.h"

#include "state/data.h"
#include "state/hand_pic_index.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/controls/image_control.h"
#include "table/dialogs/form_ref.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::int32_t kCardSoundVolume = 3000;

template<class Form> void HideLoaded(FormRef<Form> &form)
{
    if (Form *loaded = form.IfLoaded())
        loaded->hide();
}

// The animation control numbers its buttons 1 left, 2 right, 4 middle.
int QtButton(int controlButton)
{
    switch (controlButton) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::RightButton;
    case 4:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

} // namespace

void MainForm::Pic1_MouseDown(int button, int /*shift*/, int /*x*/, int /*y*/)
{
    HideLoaded(huifu);
    HideLoaded(Talk);
    if (button == Qt::RightButton && g_bCanPlay && g_bMyTurn) {
        if (!g_bLoggedIn)
            return;
        g_nTimeouts = 0;
        g_nPlaySource = 1;
        // Before the play: the last card's play waits with the events running, and the result
        // that comes in that wait shows the score board, which must stay shown.
        HideLoaded(Score);
        HideLoaded(Hero);
        emit PlayRaisedCardsAsked();
        return;
    }
    HideLoaded(Score);
    HideLoaded(Hero);
}

void MainForm::bombPlayer_MouseDown(int button, int shift, int x, int y)
{
    Pic1_MouseDown(QtButton(button), shift, x, y);
}

void MainForm::Pic2_MouseDown(int button, int /*shift*/, int /*x*/, int /*y*/)
{
    if (button == Qt::RightButton && g_bCanPlay && g_bMyTurn)
        emit PlayRaisedCardsAsked();
}

void MainForm::cardImage0_MouseDown(int Index, int button, int /*shift*/, int /*x*/, int /*y*/)
{
    if (Index < 0 || Index >= int(cardImage0.size()))
        return;
    if (button == Qt::RightButton) {
        if (g_bCanPlay && g_bMyTurn && g_bLoggedIn) {
            g_nTimeouts = 0;
            emit PlayRaisedCardsAsked();
        }
        return;
    }
    if (button != Qt::LeftButton || !IsHandPicIndex(Index))
        return;
    ImageControl *card = cardImage0[std::size_t(Index)];
    QString sound;
    if (card->y() >= g_nHandTop) {
        card->move(card->x(), g_nHandTop - card->height() / 5);
        sound = QStringLiteral("sys020.wav");
    } else {
        card->move(card->x(), g_nHandTop);
        sound = QStringLiteral("sys030.wav");
    }
    if (g_bSystemSound) {
        PlayWave(g_sKestDir + sound, false);
        SetWaveVolume(kCardSoundVolume);
    }
}
