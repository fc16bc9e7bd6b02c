/*
 * Reads a built-in GIF from the Qt resources, decodes it and sets it on a label. It refuses a null
 * label, a non-positive id or any other type.
 */
#include "table/controls/picture_loader.h"

#include "platform/trace.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLatin1String>
#include <QPixmap>

int LoadGifResource(int id, const QString &resType, QLabel *target)
{
    // Resource type names compare without regard to case, as the system's did.
    if (!target || id <= 0 || resType.compare(QLatin1String("GIF"), Qt::CaseInsensitive) != 0)
        return 0;
    QFile resource(QStringLiteral(":/pictures/%1.gif").arg(id));
    if (!resource.open(QIODevice::ReadOnly))
        return 0;
    QImage image;
    if (!image.loadFromData(resource.readAll(), "GIF") || image.isNull())
        return 0;
    // Set only after a successful decode, so every failure above leaves the label as it was.
    target->setPixmap(QPixmap::fromImage(image));
    platform::Trace("picture", {target->objectName(), QString::number(id)});
    return 1;
}
