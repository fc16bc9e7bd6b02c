#pragma once
// The hall of fame "英雄榜": every game played at the current table with each seat's score and
// the running totals. Its lists move together: a click on a line of one selects and scrolls the
// same line in all five; a double click opens that game on the score board. Closing it only
// hides it.
#include "table/controls/image_control.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include <array>
#include <vector>

class HeroForm : public QWidget
{
    Q_OBJECT

public:
    explicit HeroForm(QWidget *owner);
    void Form_Load();

    // A line of Num or of Grade(index) was clicked: the other lists follow it.
    void Num_Click();
    void Grade_Click(int index);
    // Opens the game of the list's selected line on the score board (none selected: the board
    // is shown as it is).
    void Num_DblClick();
    void Grade_DblClick(int index);

    std::array<ImageControl *, 4> Tou{};
    std::array<QLabel *, 4> ID{};
    QListWidget *Num = nullptr;             // one line per finished game
    std::array<QListWidget *, 4> Grade{};   // each seat's score per game
    std::array<QLabel *, 4> sunScore{};     // each seat's total
    QLabel *Label1 = nullptr;               // "局 数"
    QLabel *Label2 = nullptr;               // "输赢总分："
    std::array<ImageControl *, 2> Image1{}; // close pictures

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Follow(const QListWidget *leader, const std::vector<QListWidget *> &followers);
    void OpenGame(const QListWidget *list);
    // Set while the lists follow a click, so that the followers' own changes are not clicks.
    bool following_ = false;
};
