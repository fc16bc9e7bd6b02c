/*
 * Removes what a hand or seat leaves on the table besides cards. EndWhisper clears the shared
 * whisper globals first, then cuts the first occurrence of the saved prefix from the chat text.
 * EndWhisperTo calls EndWhisper only for the seat bit being whispered to.
 */
#include "table/display/hand_leftovers.h"

#include "state/whisper_state.h"
#include "table/controls/image_control.h"
#include "table/main_form.h"

#include <QLineEdit>
#include <QString>

#include <cstdint>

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

void PutClaimButtonsAway(MainForm &form)
{
    for (ImageControl *button : form.btnJiaofen) {
        button->hide();
        button->setEnabled(false);
    }
}

void EndWhisperTo(MainForm &form, std::uint8_t seatBit)
{
    // Zero is the value EndWhisper leaves in g_nWhisperSeat, so a zero seat bit ends nothing.
    if (seatBit != 0 && seatBit == g_nWhisperSeat)
        EndWhisper(form);
}
