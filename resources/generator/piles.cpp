#include "piles.h"

#include "cards.h"
#include "picture.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace art {
namespace {

constexpr double kCardW = 66, kCardH = 90; // a face-down card in a pile
constexpr double kRightPileShift = 14;

void PaintShadowedBack(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(r.translated(1.5, 1.5), 5, 5);
    PaintCardBack(p, r);
}

} // namespace

QImage FaceDownPile(Side side, int count)
{
    const QSize size = side == Side::Top    ? QSize(214, 159)
                       : side == Side::Left ? QSize(146, 200)
                                            : QSize(148, 200);
    QImage img = Canvas(size.width(), size.height());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The cards fan on an arc about a centre behind the seat: a full hand spreads along the
    // table edge, one card lies in the middle, two show both their edges.
    const double spread = count <= 1 ? 0.0 : count == 2 ? 12.0 : std::min(28.0, 1.75 * (count - 1));
    const double radius = 220;
    // The right seat's pile lies near the table's right edge: its cards keep clear of it on a
    // small screen too.
    const double shift = side == Side::Right ? -kRightPileShift : 0.0;
    const QPointF centre(size.width() / 2.0 + shift, size.height() / 2.0);
    for (int i = 0; i < count; ++i) {
        const double t = count > 1 ? double(i) / (count - 1) - 0.5 : 0.0;
        const double angle = t * spread;
        p.save();
        if (side == Side::Top) {
            p.translate(centre + QPointF(0, -radius));
            p.rotate(-angle);
            p.translate(0, radius);
        } else {
            const double dir = side == Side::Left ? -1 : 1;
            p.translate(centre + QPointF(dir * radius, 0));
            p.rotate(dir * angle);
            p.translate(-dir * radius, 0);
            p.rotate(90);
        }
        PaintShadowedBack(p, QRectF(-kCardW / 2, -kCardH / 2, kCardW, kCardH));
        p.restore();
    }
    return img;
}

QImage Deck()
{
    QImage img = Canvas(110, 146);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF top(6, 4, 92, 122);
    // The edges of the cards under the top one, stepping down and to the right.
    for (int i = 7; i >= 1; --i) {
        const QRectF r = top.translated(i * 1.5, i * 2.3);
        p.setPen(QPen(QColor(0x70, 0x74, 0x7c), 1));
        p.setBrush(i == 7 ? QColor(0xc8, 0xcc, 0xd0) : QColor(0xf4, 0xf4, 0xf0));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    PaintCardBack(p, top);
    return img;
}

} // namespace art
