#include "table/display/hand_leftovers.h"

#include "anigif/uc_ani_gif.h"
#include "state/data.h"
#include "state/whisper_state.h"
#include "table/controls/image_control.h"
#include "table/display/last_trick_view.h"
#include "table/main_form.h"

#include <QLineEdit>
#include <QString>
#include <QTimer>

namespace {

void EndWhisper(MainForm &form)
{
    const QString prefix = g_sWhisperPrefix;
    g_sWhisperPrefix.clear();
    g_sChatSaved.clear();
    g_nWhisperSeat = 0;
    form.m_bPrefixCut = false;
    if (prefix.isEmpty() || !form.Chat)
        return;
    QString text = form.Chat->text();
    if (const qsizetype at = text.indexOf(prefix); at >= 0) {
        text.remove(at, prefix.size());
        form.Chat->setText(text);
        form.Chat->end(false);
    }
}

} // namespace

void PutClaimButtonsAway(MainForm &form)
{
    for (ImageControl *button : form.btnJiaofen) {
        button->hide();
        button->setEnabled(false);
    }
}

void ClearHandLeftovers(MainForm &form)
{
    EndLastTrickView(form);
    form.ucAlarm->hide();
    // An alarm still to be loaded is the form timer's next load: it does not come either.
    if (g_bAlarmGif) {
        form.trmForUc->stop();
        g_bAlarmGif = false;
    }
}

void ClearHandLeftoversOnLeave()
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    ClearHandLeftovers(*form);
    PutClaimButtonsAway(*form);
    form->imgFaPai->hide();
    form->imgMyPaiBei->hide();
    EndWhisper(*form);
}

void EndWhisperTo(MainForm &form, std::uint8_t seatBit)
{
    if (seatBit != 0 && seatBit == g_nWhisperSeat)
        EndWhisper(form);
}
