/*
 * Carries a left-button drag through Idle, Armed, SystemMove or Following. Press records the
 * pointer and its offset from the window's top left. Move waits for the drag distance, then hands
 * the move to the window system or moves the window itself. Release returns to Idle.
 */
#include "table/window/window_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void WindowDrag::Press(const QWidget &window, const QMouseEvent &event)
{
    if (event.button() != Qt::LeftButton)
        return;
    state_ = State::Armed;
    pressedAt_ = event.globalPosition().toPoint();
    offset_ = pressedAt_ - window.pos();
}

bool WindowDrag::Move(QWidget &window, const QMouseEvent &event)
{
    if (state_ == State::Idle)
        return false;
    if (!event.buttons().testFlag(Qt::LeftButton)) {
        // The release went elsewhere (to the window manager's move, or another window).
        state_ = State::Idle;
        return false;
    }
    const QPoint at = event.globalPosition().toPoint();
    if (state_ == State::Armed) {
        // Below the drag distance the move still belongs to the drag, so it is consumed without
        // moving anything.
        if ((at - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return true;
        QWindow *handle = window.windowHandle();
        state_ = handle && handle->startSystemMove() ? State::SystemMove : State::Following;
    }
    if (state_ == State::Following)
        window.move(at - offset_);
    return true;
}

void WindowDrag::Release(const QMouseEvent &event)
{
    if (event.button() == Qt::LeftButton)
        state_ = State::Idle;
}
