/*
 * Builds the leave-or-stay notice: a wrapped, centred text above two picture buttons that are
 * drawn here instead of loaded. ShowNotice sets the text, makes the window topmost, centres it
 * over the table, shows it and traces the text. A button click only emits LeaveChosen or
 * StayChosen, and nothing here hides the window, so both hiding and acting on the choice are up to
 * whoever listens.
 */
#include "table/dialogs/other_exit_form.h"

#include "platform/trace_events.h"
#include "table/dialogs/dialog_support.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace {

// The window's own button pictures: a caption on a plain button face.
QPixmap ButtonPicture(const QString &caption)
{
    // 70 by 30, the same size Form_Load gives both buttons.
    QPixmap picture(70, 30);
    picture.fill(QColor(0xE8, 0xD9, 0xA8));
    QPainter painter(&picture);
    painter.setPen(QColor(0x80, 0x60, 0x20));
    // The far corner is at 69, 29, the last pixel inside the picture, so all four edges of the
    // border are drawn.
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
    // At x 55 and 175, each 70 wide, the buttons leave gaps of 55, 50 and 55 across the 300-pixel
    // window.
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

void OtherExitForm::ShowNotice(const QString &text)
{
    Label1->setText(text);
    MakeTopmost(this);
    CenterOverTable(this);
    show();
    // The text is traced only after the window is on show.
    platform::TraceNotice(text);
}

void OtherExitForm::imgOK_Click()
{
    emit LeaveChosen();
}

void OtherExitForm::imgCancel_Click()
{
    emit StayChosen();
}
