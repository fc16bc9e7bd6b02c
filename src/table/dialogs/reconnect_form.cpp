/*
 * Creates the hidden reconnection window and its two timers; it sets only their intervals, and
 * neither connects nor starts them.
 */
#include "table/dialogs/reconnect_form.h"

#include <QString>

ReconnectForm::ReconnectForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmReconnect"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    TimerReconnect = new QTimer(this);
    TimerReconnect->setInterval(1);
    TimerCount = new QTimer(this);
    TimerCount->setInterval(3000);
}
