#pragma once
// Moving a borderless window with the left mouse button: the press arms the drag, the first
// move of the held button past the drag distance starts it, and the release ends it. A press and
// a release without such a move between are a click, however close together they come, and move
// nothing: a system move started at the press, when the window manager takes it only after the
// release (a touchpad's tap), holds the window to the pointer until the next click.
#include <QPoint>

class QMouseEvent;
class QWidget;

class WindowDrag
{
public:
    // A press of any button; only the left one arms the drag.
    void Press(const QWidget &window, const QMouseEvent &event);
    // True when the move belongs to the drag: it starts the window system's move, or moves the
    // window itself where the platform has none (offscreen).
    bool Move(QWidget &window, const QMouseEvent &event);
    void Release(const QMouseEvent &event);

    bool Active() const { return state_ != State::Idle; }

private:
    enum class State { Idle, Armed, Following, SystemMove };
    State state_ = State::Idle;
    QPoint pressedAt_;
    QPoint offset_;
};
