/*
 * Makes blank canvases: premultiplied ARGB images filled fully transparent, ready to draw on.
 */
#include "picture.h"

namespace art {

QImage Canvas(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace art
