#pragma once
// The hall of fame "英雄榜": every game played at the current table with each seat's score and
// the running totals. Closing it only hides it.
#include "table/image_control.h"

#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include <array>

class HeroForm : public QWidget
{
    Q_OBJECT

public:
    explicit HeroForm(QWidget *owner);
    void Form_Load();

    std::array<ImageControl *, 4> Tou{};
    std::array<QLabel *, 4> ID{};
    QListWidget *Num = nullptr;             // one line per finished game
    std::array<QListWidget *, 4> Grade{};   // each seat's score per game
    std::array<QLabel *, 4> sunScore{};     // each seat's total
    QLabel *Label1 = nullptr;               // "局 数"
    QLabel *Label2 = nullptr;               // "输赢总分："
    std::array<ImageControl *, 2> Image1{}; // close pictures
};
