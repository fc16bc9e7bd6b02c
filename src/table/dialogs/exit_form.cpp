/*
 * Builds the exit confirmation with its two texts and two picture buttons. Form_Load sizes and
 * fills the buttons and decides whether the warning shows. The buttons only emit LeaveChosen or
 * StayChosen, leaving hiding or unloading to whoever connected them.
 */
#include "table/dialogs/exit_form.h"

#include "state/data.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/dialogs/dialog_support.h"

#include <QKeyEvent>
#include <QString>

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
    // Stretched, so each button picture fills the 65 by 30 size that Form_Load gives it.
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
    // Elements 0 and 2 are OK and Cancel; an empty element gives id 0, and the button stays blank.
    LoadGifResource(PictureId(g_DialogRes, 0), QStringLiteral("GIF"), pbCloseMe);
    LoadGifResource(PictureId(g_DialogRes, 2), QStringLiteral("GIF"), pbCancel);
    // Decided once per load from the flags as they stand then; a spectator never sees the penalty
    // warning.
    Label2->setVisible(g_bInGame && !g_bSpectator);
    // The dialog has no background picture of its own to clear during the seat-change display.
}

void ExitForm::pbCancel_Click()
{
    emit StayChosen();
}

void ExitForm::pbCloseMe_Click()
{
    emit LeaveChosen();
}

void ExitForm::keyPressEvent(QKeyEvent *event)
{
    // Esc only hides the dialog; it emits neither signal, and the form stays loaded.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
