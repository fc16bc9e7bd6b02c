#pragma once
// Widget helpers the window and game tests share: a left click delivered as the system would,
// and the texts of a list.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointF>
#include <QStringList>
#include <QWidget>

// A left press and release at the widget's centre.
inline void Click(QWidget *w)
{
    const QPointF at(w->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

inline QStringList Lines(const QListWidget &list)
{
    QStringList lines;
    for (int k = 0; k < list.count(); ++k)
        lines << list.item(k)->text();
    return lines;
}
inline QStringList Lines(const QListWidget *list)
{
    return Lines(*list);
}
