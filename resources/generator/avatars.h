#pragma once
// The twenty player avatars (85 x 90): ten men (codes m1..m10) and ten women (w1..w10).
#include <QImage>
#include <QRectF>

namespace art {

// index 0..9 the men, 10..19 the women, as the avatar codes count them.
QImage Avatar(int index);

// A small bust for the Vexar markers: a man's or a woman's head seen from the front.
void PaintBust(class QPainter &p, const QRectF &box, bool woman);

} // namespace art
