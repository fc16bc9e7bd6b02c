#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSize>

namespace platform {

ScreenSize PrimaryScreenSize()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize size = screen->size();
    return {size.width(), size.height()};
}

} // namespace platform
