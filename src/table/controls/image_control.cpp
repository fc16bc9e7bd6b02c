/*
 * Wraps a QLabel so that its mouse and key events leave as signals with plain int arguments. A
 * press records whether it was a left one, and the release turns that into Click when it ends over
 * the control.
 */
#include "table/controls/image_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPoint>

ImageControl::ImageControl(QWidget *parent, const QString &name) : QLabel(parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without tracking, MouseMove would fire only while a button is held.
    setMouseTracking(true);
}

void ImageControl::SetStretch(bool on)
{
    setScaledContents(on);
}

void ImageControl::AdjustToPicture()
{
    // Sized in logical pixels, so a high-density pixmap does not make the control larger.
    const QPixmap picture = pixmap();
    if (!picture.isNull())
        resize(picture.deviceIndependentSize().toSize());
}

void ImageControl::ClearPicture()
{
    setPixmap(QPixmap());
}

void ImageControl::mousePressEvent(QMouseEvent *event)
{
    pressedInside_ = event->button() == Qt::LeftButton;
    const QPoint p = event->position().toPoint();
    emit MouseDown(int(event->button()), int(event->modifiers()), p.x(), p.y());
}

void ImageControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit MouseUp(int(event->button()), int(event->modifiers()), p.x(), p.y());
    // A click is a left press and release over the control, as on a button.
    const bool click = pressedInside_ && event->button() == Qt::LeftButton && rect().contains(p);
    // Reset on every release, so a later release without a press never counts as a click.
    pressedInside_ = false;
    if (click)
        emit Click();
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void ImageControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Here the buttons held down are passed, not the one that changed, since a move changes none.
    emit MouseMove(int(event->buttons()), int(event->modifiers()), p.x(), p.y());
}

void ImageControl::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    emit MouseEnter();
}

void ImageControl::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    emit MouseLeave();
}

void ImageControl::keyPressEvent(QKeyEvent *event)
{
    // The base handler is not called, so the key stays accepted and does not reach the parent.
    emit KeyDown(event->key(), int(event->modifiers()));
}
