// The bottom bar AnNiu(0..8), the chat history label and the two stock-phrase tabs. What acts on
// the game (send, ready, the game information page) leaves the window as a signal.
#include "table/main_form.h"

#include "state/data.h"
#include "table/controls/scale.h"
#include "table/dialogs/dialog_support.h"
#include "table/dialogs/form_ref.h"
#include "table/dialogs/talk_form.h"
#include "table/dialogs/vos_set_form.h"
#include "table/score/score_record.h"
#include "table/table_input.h"

#include <QPoint>

#include <cstdint>

namespace {

// Hides a loaded dialog that shows; true when it did.
template<class Form> bool HideShown(FormRef<Form> &form)
{
    // A form that IfLoaded does not return counts as not shown, so the caller goes on to load it.
    Form *loaded = form.IfLoaded();
    if (!loaded || !loaded->isVisible())
        return false;
    loaded->hide();
    return true;
}

} // namespace

void MainForm::Lbchat_Click()
{
    // This acts as a toggle: a visible history is hidden; otherwise it is loaded, shown topmost
    // and placed.
    if (HideShown(Talk))
        return;
    TalkForm *talk = Talk.Load();
    talk->show();
    MakeTopmost(talk);
    // On a scaled-down table the history is placed from ScreenCorner at 22% across and 60% down
    // the window's size. Otherwise it is placed from the window's own position at 30% and 66%. For
    // example, a 1000×800 window at (100, 50) puts it at (400, 578).
    if (g_sngScaleY < 1.0f)
        talk->move(ScreenCorner() + QPoint(int(width() * 0.22), int(height() * 0.6)));
    else
        talk->move(int(x() + width() * 0.3), int(y() + height() * 0.66));
}

void MainForm::imgword1_Click()
{
    huifu->OpenTab(1);
}

void MainForm::imgword2_Click()
{
    huifu->OpenTab(2);
}

void MainForm::AnNiu_Click(int Index)
{
    switch (Index) {
    case kButtonSend:
        emit ChatSendClicked();
        break;
    case kButtonChatHistory:
        Lbchat_Click();
        break;
    case kButtonReady:
        emit ReadyClicked();
        break;
    case kButtonSettings:
        // This uses the same toggle. For example, with a 1000-pixel-wide window and a
        // 200-pixel-wide settings dialog, the dialog's left edge lands 780 pixels right of
        // ScreenCorner.
        if (!HideShown(VosSet)) {
            VosSetForm *settings = VosSet.Load();
            settings->move(ScreenCorner() + QPoint(int(width() - settings->width() * 1.1),
                                                   int(height() - settings->height() * 1.35)));
            settings->show();
        }
        break;
    case kButtonHide:
        // Besides minimizing, every loaded side dialog among these four is hidden, so none is left
        // on screen by itself.
        showMinimized();
        HideShown(Hero);
        HideShown(Score);
        HideShown(Talk);
        HideShown(VosSet);
        break;
    case kButtonScoreBoard:
        if (!HideShown(Score)) {
            // The score board is refilled each time it opens, with g_juNum narrowed to 16 bits.
            LoadScoreRecord(std::int16_t(g_juNum));
            Score->show();
        }
        break;
    case kButtonHallOfFame:
        if (!HideShown(Hero))
            Hero->show();
        break;
    case kButtonGameInfo:
        emit GameInfoPageClicked();
        break;
    case kButtonExit:
        // Passing true makes the exit dialog topmost; the Esc key path passes false instead.
        ToggleExitDialog(true);
        break;
    default:
        break;
    }
}
