/*
 * Builds the leave-table confirmation dialog and handles its two picture buttons. The constructor
 * lays out the two labels and the two buttons and wires their clicks. Form_Load sizes the buttons,
 * loads their pictures and shows the penalty warning only to a seated player in a running game.
 * Cancel just unloads the dialog through the main window. Confirming clears the game state, sends
 * the leave message when connected, resets the table and hands control back to the lobby window.
 */
#include "table/exit_form.h"

#include "platform/end_program.h"
#include "platform/window_link.h"
#include "protocol/connection_settings.h"
#include "protocol/data.h"
#include "protocol/player_state_reset.h"
#include "protocol/timer_slots.h"
#include "table/connection_calls.h"
#include "table/dialog_support.h"
#include "table/main_form.h"
#include "table/picture_ids.h"
#include "table/picture_loader.h"
#include "table/reset_table.h"

ExitForm::ExitForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmExit"));
    MakeDialogWindow(this, QStringLiteral("退出"));
    resize(260, 150);
    Label1 =
        NewPlainLabel(this, QStringLiteral("frmExit.Label1"), QStringLiteral("您真的要退出吗？"));
    Label1->setGeometry(20, 25, 220, 24);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = NewPlainLabel(this, QStringLiteral("frmExit.Label2"),
                           QStringLiteral("游戏正在进行，逃跑会扣分！"));
    Label2->setGeometry(20, 55, 220, 24);
    Label2->setAlignment(Qt::AlignCenter);
    pbCloseMe = new ImageControl(this, QStringLiteral("frmExit.pbCloseMe"));
    pbCloseMe->SetStretch(true);
    pbCloseMe->move(45, 100);
    pbCancel = new ImageControl(this, QStringLiteral("frmExit.pbCancel"));
    pbCancel->SetStretch(true);
    pbCancel->move(150, 100);
    connect(pbCloseMe, &ImageControl::Click, this, &ExitForm::pbCloseMe_Click);
    connect(pbCancel, &ImageControl::Click, this, &ExitForm::pbCancel_Click);
}

void ExitForm::Form_Load()
{
    pbCloseMe->resize(65, 30);
    pbCancel->resize(65, 30);
    LoadGifResource(PictureId(g_DialogRes, 0), QStringLiteral("GIF"), pbCloseMe);
    LoadGifResource(PictureId(g_DialogRes, 2), QStringLiteral("GIF"), pbCancel);
    // This is recomputed on every load because g_bInGame and g_bSpectator can change between
    // openings.
    Label2->setVisible(g_bInGame && !g_bSpectator);
    // The dialog has no background picture of its own to clear during the seat-change display.
}

void ExitForm::pbCancel_Click()
{
    if (g_MainForm)
        g_MainForm->frmExit.Unload();
}

void ExitForm::pbCloseMe_Click()
{
    g_bInGame = false;
    // The leave message is sent only when Winsock1 reports state 7. The link-watch slot is
    // switched off and its count zeroed first, because SendLeaveTable runs the message loop while
    // it waits.
    if (g_MainForm && g_MainForm->Winsock1->State() == 7) {
        g_TimerOn[kSlotLinkWatch] = false;
        g_TimerTicks[kSlotLinkWatch] = 0;
        SendLeaveTable(); // waits with the message loop running
    }
    g_bTableReset = false;
    ClearTableAfterLeave();
    ResetPlayerState2();
    ResetTable();
    // With no window carrying the lobby caption the program ends here. Otherwise the table window
    // is minimized and the lobby restored.
    if (!platform::FindWindowByCaption(g_sLobbyCaption))
        EndProgram("lobby window gone");
    if (g_MainForm)
        g_MainForm->showMinimized();
    RestoreLobbyWindow();
    if (g_MainForm)
        g_MainForm->frmExit.Unload();
}
