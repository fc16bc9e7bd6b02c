/*
 * Arms the ready-countdown timer slot from a zero tick count and, when the main form exists, shows
 * the starting count in black with the number raised above its frame.
 */
#include "game/seats/ready_countdown.h"

#include "protocol/timer_slots.h"
#include "state/data.h"
#include "table/main_form.h"

#include <QPalette>
#include <QString>

void StartReadyCountdown(int seconds)
{
    g_TimerOn[kSlotReadyCountdown] = true;
    g_TimerTicks[kSlotReadyCountdown] = 0;
    g_nCountdown = g_bHiddenAuto ? 1 : seconds;
    MainForm *form = g_MainForm;
    // Without a form the timer slot still runs; only the clock display is skipped.
    if (!form)
        return;
    form->Number->setText(QString::number(g_nCountdown));
    QPalette palette = form->Number->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    form->Number->setPalette(palette);
    form->Number->show();
    form->ucTimeFrame->show();
    form->ucTimeFrame->raise();
    form->Number->raise();
}
