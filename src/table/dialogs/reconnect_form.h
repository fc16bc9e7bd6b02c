#pragma once
// The reconnection worker frmReconnect: a window that is loaded hidden and never shown; its two
// timers run the reconnection attempts. Its handlers are defined with the reconnection code
// (game/connection/reconnection.cpp), whose Form_Load connects the timers to them.
#include <QTimer>
#include <QWidget>

class ReconnectForm : public QWidget
{
    Q_OBJECT

public:
    explicit ReconnectForm(QWidget *owner);

    void Form_Load();
    void TimerReconnect_Timer();
    void TimerCount_Timer();

    QTimer *TimerReconnect = nullptr; // 1 ms, the start delay
    QTimer *TimerCount = nullptr;     // 3000 ms, one attempt per tick
};
