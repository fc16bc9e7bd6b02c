#pragma once
// The score board "战绩板": the result of one game, two lists per screen position. Closing it
// only hides it.
#include "table/image_control.h"

#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include <array>

class ScoreForm : public QWidget
{
    Q_OBJECT

public:
    explicit ScoreForm(QWidget *owner);
    void Form_Load();

    std::array<ImageControl *, 4> Tou{};
    std::array<QLabel *, 4> ID{};
    std::array<QListWidget *, 8> State{}; // State(p) and State(p + 4) for screen position p
    std::array<ImageControl *, 2> Image1{};
};
