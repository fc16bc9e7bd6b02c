#pragma once
// Mouse events for the table window's controls, delivered as Qt delivers them (through
// QApplication::notify, so unhandled moves travel to the parent), and a table window fixture on
// the offscreen platform with the picture tables filled.
#include "table/controls/picture_loader.h"
#include "table/main_form.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointF>
#include <QString>

#include <memory>

namespace chrome_test {

inline void Enter(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QEnterEvent enter(at, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &enter);
}

inline void Move(QWidget *w, Qt::MouseButtons buttons = Qt::NoButton, QPointF at = {-1, -1})
{
    if (at.x() < 0)
        at = QPointF(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

inline void Press(QWidget *w, Qt::MouseButton button, QPointF at = {-1, -1})
{
    if (at.x() < 0)
        at = QPointF(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

inline void Release(QWidget *w, Qt::MouseButton button, QPointF at = {-1, -1})
{
    if (at.x() < 0)
        at = QPointF(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The same picture, pixel for pixel.
inline bool SamePicture(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && !b.isNull() && a.toImage() == b.toImage();
}

// The picture a built-in id shows.
inline QPixmap BuiltInPicture(int id)
{
    QLabel holder;
    LoadGifResource(id, QStringLiteral("GIF"), &holder);
    return holder.pixmap();
}

} // namespace chrome_test
