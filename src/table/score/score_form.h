#pragma once
// The score board "战绩板": the result of one game, two lists per screen position. It is dragged
// by any point of its background with the left button. Closing it only hides it.
#include "table/controls/image_control.h"
#include "table/window/window_drag.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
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

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A press on the background with the left button, then a move, drags the board.
    WindowDrag drag_;
};
