/*
 * Builds the notice window frmOtherExit: a wrapped message label and two drawn OK and Cancel
 * buttons. OK clears the table's state and unloads the notice, then ends the program if the lobby
 * window is gone, or else minimises the table window and brings the lobby back. Cancel records
 * g_bOtherLeft and unloads the notice, leaving the table as it is.
 */
#include "table/other_exit_form.h"

#include "platform/end_program.h"
#include "platform/window_link.h"
#include "protocol/connection_settings.h"
#include "protocol/data.h"
#include "protocol/player_state_reset.h"
#include "table/connection_calls.h"
#include "table/dialog_support.h"
#include "table/main_form.h"
#include "table/reset_table.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The window's own button pictures: a caption on a plain button face.
QPixmap ButtonPicture(const QString &caption)
{
    // 70x30 is the size Form_Load gives both buttons. The frame runs to 69,29, so its one-pixel
    // outline stays inside the picture.
    QPixmap picture(70, 30);
    picture.fill(QColor(0xE8, 0xD9, 0xA8));
    QPainter painter(&picture);
    painter.setPen(QColor(0x80, 0x60, 0x20));
    painter.drawRect(0, 0, 69, 29);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect(), Qt::AlignCenter, caption);
    return picture;
}

} // namespace

OtherExitForm::OtherExitForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmOtherExit"));
    MakeDialogWindow(this, QStringLiteral("退出"));
    resize(300, 150);
    Label1 = NewPlainLabel(this, QStringLiteral("frmOtherExit.Label1"));
    Label1->setGeometry(20, 20, 260, 66);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    imgOK = new ImageControl(this, QStringLiteral("frmOtherExit.imgOK"));
    imgOK->SetStretch(true);
    imgOK->setPixmap(ButtonPicture(QStringLiteral("确定")));
    imgOK->move(55, 100);
    imgCancel = new ImageControl(this, QStringLiteral("frmOtherExit.imgCancel"));
    imgCancel->SetStretch(true);
    imgCancel->setPixmap(ButtonPicture(QStringLiteral("取消")));
    imgCancel->move(175, 100);
    connect(imgOK, &ImageControl::Click, this, &OtherExitForm::imgOK_Click);
    connect(imgCancel, &ImageControl::Click, this, &OtherExitForm::imgCancel_Click);
}

void OtherExitForm::Form_Load()
{
    imgOK->resize(70, 30);
    imgCancel->resize(70, 30);
}

void OtherExitForm::imgOK_Click()
{
    g_bTableReset = false;
    ClearTableAfterLeave();
    ResetPlayerState2();
    ResetTable();
    // g_MainForm is a QPointer that goes null when the table window is gone, so each use is
    // checked first.
    if (g_MainForm)
        g_MainForm->frmOtherExit.Unload();
    // The lobby is looked up by its caption.
    if (!platform::FindWindowByCaption(g_sLobbyCaption))
        EndProgram("lobby window gone");
    if (g_MainForm)
        g_MainForm->showMinimized();
    RestoreLobbyWindow();
}

void OtherExitForm::imgCancel_Click()
{
    g_bOtherLeft = true;
    if (g_MainForm)
        g_MainForm->frmOtherExit.Unload();
}
