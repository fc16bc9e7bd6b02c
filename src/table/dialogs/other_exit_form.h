#pragma once
// The notice window "退出": a text its caller sets into Label1, and leave the table (imgOK) or
// stay (imgCancel). The two button pictures are the window's own. The choice leaves it as a
// signal; the game acts on it.
#include "table/controls/image_control.h"

#include <QLabel>
#include <QString>
#include <QWidget>

class OtherExitForm : public QWidget
{
    Q_OBJECT

public:
    explicit OtherExitForm(QWidget *owner);

    void Form_Load();
    // The notice text in Label1; the window topmost, centred over the table and shown.
    void ShowNotice(const QString &text);
    void imgOK_Click();
    void imgCancel_Click();

    QLabel *Label1 = nullptr;
    ImageControl *imgOK = nullptr;
    ImageControl *imgCancel = nullptr;

signals:
    void LeaveChosen(); // imgOK
    void StayChosen();  // imgCancel
};
