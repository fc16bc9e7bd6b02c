#include "table/display/label_updates.h"

#include "table/controls/picture_loader.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>

namespace {

// The picture id last loaded through ShowGifPicture and the pixmap it became; any other change
// of the label's pixmap gives it another cache key.
const char *const kShownId = "morvaskShownPictureId";
const char *const kShownKey = "morvaskShownPictureKey";

} // namespace

void SetLabelText(QLabel *label, const QString &text)
{
    if (label && label->text() != text)
        label->setText(text);
}

void SetLabelColour(QLabel *label, const QColor &colour)
{
    if (!label || label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

int ShowGifPicture(int id, QLabel *label)
{
    if (!label)
        return 0;
    const QPixmap shown = label->pixmap();
    if (id > 0 && !shown.isNull() && label->property(kShownId).toInt() == id &&
        label->property(kShownKey).toLongLong() == shown.cacheKey())
        return 1;
    if (!LoadGifResource(id, QStringLiteral("GIF"), label))
        return 0;
    label->setProperty(kShownId, id);
    label->setProperty(kShownKey, label->pixmap().cacheKey());
    return 1;
}
