/*
 * Reports the primary screen's geometry from Qt, or all zeros without one.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace platform {

ScreenSize PrimaryScreenSize()
{
    // A console-only or absent application object has no screens to ask.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect geometry = screen->geometry();
    return {geometry.width(), geometry.height(), geometry.x(), geometry.y()};
}

} // namespace platform
