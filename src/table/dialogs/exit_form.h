#pragma once
// The exit confirmation "退出": leave the table (pbCloseMe) or stay (pbCancel). It warns of the
// penalty while a game runs for a seated player. The choice leaves it as a signal; the game acts
// on it.
#include "table/controls/image_control.h"

#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

class ExitForm : public QWidget
{
    Q_OBJECT

public:
    explicit ExitForm(QWidget *owner);

    void Form_Load();
    void pbCloseMe_Click();
    void pbCancel_Click();

    QLabel *Label1 = nullptr; // "您真的要退出吗？"
    QLabel *Label2 = nullptr; // "游戏正在进行，逃跑会扣分！"
    ImageControl *pbCloseMe = nullptr;
    ImageControl *pbCancel = nullptr;

signals:
    void LeaveChosen(); // pbCloseMe
    void StayChosen();  // pbCancel

protected:
    // Esc closes the dialog again when it has the focus, as Esc on the table does.
    void keyPressEvent(QKeyEvent *event) override;
};
