/*
 * Starts and ends the seat-change display: starting shows and raises the picture, label and web
 * pane and runs the dot timer, and ending hides them and stops the timer.
 */
#include "game/seats/seat_change_display.h"

#include "state/connection_state.h"
#include "state/data.h"
#include "table/main_form.h"
#include "table/table_state.h"

void StartSeatChangeDisplay()
{
    // Both flags still change when no form exists.
    if (MainForm *form = g_MainForm) {
        form->ImgShuffle->show();
        form->ImgShuffle->raise();
        form->LblShuffle->show();
        form->LblShuffle->raise();
        form->TimerShuffle->setInterval(300);
        form->TimerShuffle->start();
        form->LblShuffle->setText(g_ShuffleText[0]);
        // The pane navigates to web addresses only; anything else ends in its error event.
        form->WebBrowser2->Navigate(g_sAdPage);
        form->WebBrowser2->raise();
        form->WebBrowser2->show();
    }
    g_bShuffleArmed = false;
    g_bShuffleShown = true;
}

void EndSeatChangeDisplay()
{
    if (MainForm *form = g_MainForm) {
        form->LblShuffle->hide();
        form->ImgShuffle->hide();
        form->TimerShuffle->stop();
        form->WebBrowser2->hide();
    }
    // Both functions clear g_bShuffleArmed; only g_bShuffleShown tells the two states apart.
    g_bShuffleArmed = false;
    g_bShuffleShown = false;
}
