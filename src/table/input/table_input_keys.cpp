// The table window's keys: the away key, the exit key and the chat history's Alt-C shortcut.
#include "table/main_form.h"

#include "platform/trace_events.h"
#include "state/data.h"
#include "table/dialogs/dialog_support.h"
#include "table/dialogs/exit_form.h"
#include "table/dialogs/form_ref.h"
#include "table/dialogs/talk_form.h"
#include "table/table_input.h"
#include "table/table_state.h"

#include <QPoint>
#include <QString>

namespace {

template<class Form> void HideIfLoaded(FormRef<Form> &form)
{
    if (Form *loaded = form.IfLoaded())
        loaded->hide();
}

// Hidden from the chat box, unloaded from the table surfaces.
template<class Form> void CloseForAway(FormRef<Form> &form, bool unload)
{
    if (unload)
        form.Unload();
    else
        HideIfLoaded(form);
}

} // namespace

void MainForm::CloseDialogsForAway(AwayKeySource source)
{
    const bool fromSurface = source != AwayKeySource::Chat;
    CloseForAway(Information, fromSurface);
    HideIfLoaded(Talk);
    HideIfLoaded(huifu);
    CloseForAway(VosSet, source == AwayKeySource::Table);
    CloseForAway(frmExit, fromSurface);
    HideIfLoaded(Hero);
    HideIfLoaded(Score);
    CloseForAway(ChuPai, fromSurface);
}

void MainForm::ToggleExitDialog(bool topmost)
{
    if (ExitForm *shown = frmExit.IfLoaded(); shown && shown->isVisible()) {
        shown->hide();
        return;
    }
    ExitForm *exit = frmExit.Load();
    // The penalty warning holds for a seated player while a game runs, also when the dialog was
    // loaded earlier and only hidden.
    exit->Label2->setVisible(g_bInGame && !g_bSpectator);
    platform::TraceDialog(QStringLiteral("frmExit"), exit->Label2->isVisibleTo(exit)
                                                         ? QStringLiteral("warning")
                                                         : QStringLiteral("plain"));
    if (topmost)
        MakeTopmost(exit);
    CenterOverTable(exit);
    exit->show();
}

void MainForm::Pic1_KeyDown(int keyCode, int /*shift*/)
{
    if (keyCode == Qt::Key_Escape) {
        ToggleExitDialog(false);
        return;
    }
    if (keyCode == Qt::Key_F1)
        emit AwayKeyPressed(AwayKeySource::Table);

    if (TalkForm::CountKeyCombo(keyCode)) {
        TalkForm *talk = Talk.Load();
        talk->show();
        MakeTopmost(talk);
        // Placed in the window's own measures, without its position on the screen (from the
        // screen's corner).
        talk->move(ScreenCorner() + QPoint(int(width() * 0.3), int(height() * 0.66)));
    }
}

void MainForm::Pic2_KeyDown(int keyCode, int /*shift*/)
{
    if (keyCode == Qt::Key_F1)
        emit AwayKeyPressed(AwayKeySource::Pic2);
}

void MainForm::Chat_KeyDown(int keyCode, int /*shift*/)
{
    if (keyCode == Qt::Key_F1)
        emit AwayKeyPressed(AwayKeySource::Chat);
}
