#pragma once
// The score board "战绩板": the result of one game, two lists per screen position. It is dragged
// by any point of its background with the left button. Closing it only hides it.
#include "table/image_control.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

#include <array>

class ScoreForm : public QWidget
{
    Q_OBJECT

public:
    explicit ScoreForm(QWidget *owner);
    void Form_Load();
    // A press on the background (a Qt::MouseButton): the left button starts a drag.
    void Form_MouseDown(int button);

    std::array<ImageControl *, 4> Tou{};
    std::array<QLabel *, 4> ID{};
    std::array<QListWidget *, 8> State{}; // State(p) and State(p + 4) for screen position p
    std::array<ImageControl *, 2> Image1{};

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The platform has no system move (offscreen): the board follows the mouse itself.
    bool dragging_ = false;
    QPoint dragOffset_;
};
