/*
 * Builds the four suit shapes as paths in a 100 x 100 design square and places them in boxes.
 * SuitPath picks the shape. SuitIn scales it evenly by the box's smaller side, centres it and can
 * turn it half round. IsRed and SuitColour give each suit its ink from the shared style colours.
 */
#include "suits.h"

#include "style.h"

#include <QPointF>
#include <QTransform>

#include <algorithm>

namespace art {
namespace {

QPainterPath Heart()
{
    QPainterPath p;
    p.moveTo(50, 96);
    p.cubicTo(38, 80, 0, 60, 0, 30);
    p.cubicTo(0, 12, 12, 2, 26, 2);
    p.cubicTo(38, 2, 47, 10, 50, 20);
    p.cubicTo(53, 10, 62, 2, 74, 2);
    p.cubicTo(88, 2, 100, 12, 100, 30);
    p.cubicTo(100, 60, 62, 80, 50, 96);
    p.closeSubpath();
    return p;
}

QPainterPath Diamond()
{
    QPainterPath p;
    p.moveTo(50, 0);
    p.cubicTo(60, 17, 74, 35, 88, 50);
    p.cubicTo(74, 65, 60, 83, 50, 100);
    p.cubicTo(40, 83, 26, 65, 12, 50);
    p.cubicTo(26, 35, 40, 17, 50, 0);
    p.closeSubpath();
    return p;
}

// A flared stem shared by the spade and the club: 47..53 wide at y 62, widening to 28..72 at the
// bottom edge.
QPainterPath Stem()
{
    QPainterPath p;
    p.moveTo(47, 62);
    p.cubicTo(47, 80, 40, 92, 28, 100);
    p.lineTo(72, 100);
    p.cubicTo(60, 92, 53, 80, 53, 62);
    p.closeSubpath();
    return p;
}

QPainterPath Spade()
{
    QPainterPath body;
    body.moveTo(50, 0);
    body.cubicTo(62, 18, 100, 38, 100, 60);
    body.cubicTo(100, 76, 88, 84, 76, 84);
    body.cubicTo(64, 84, 55, 76, 50, 68);
    body.cubicTo(45, 76, 36, 84, 24, 84);
    body.cubicTo(12, 84, 0, 76, 0, 60);
    body.cubicTo(0, 38, 38, 18, 50, 0);
    body.closeSubpath();
    // united merges the body and the overlapping stem into one outline, and simplified removes the
    // edges left inside it.
    return body.united(Stem()).simplified();
}

QPainterPath Club()
{
    QPainterPath p;
    p.addEllipse(QPointF(50, 25), 24, 24);
    QPainterPath left;
    left.addEllipse(QPointF(25, 60), 24, 24);
    QPainterPath right;
    right.addEllipse(QPointF(75, 60), 24, 24);
    QPainterPath middle;
    middle.addEllipse(QPointF(50, 52), 14, 14);
    // The three lobes, the middle circle and the stem are merged into one outline, and simplified
    // removes their inner edges.
    return p.united(left).united(right).united(middle).united(Stem()).simplified();
}

} // namespace

QPainterPath SuitPath(Suit suit)
{
    switch (suit) {
    case Suit::Diamonds:
        return Diamond();
    case Suit::Clubs:
        return Club();
    case Suit::Hearts:
        return Heart();
    case Suit::Spades:
        return Spade();
    }
    // Reached only when suit holds a value outside the four cases, and gives an empty path.
    return {};
}

QPainterPath SuitIn(Suit suit, const QRectF &box, bool flipped)
{
    // Example: a 40 x 60 box gives s = 0.4, so the 100-unit square becomes 40 x 40, centred in the
    // box.
    const double s = std::min(box.width(), box.height()) / 100.0;
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    // The rotation is about the box centre, since the shape is centred on the origin before it, so
    // a flipped suit stays in the same box.
    if (flipped)
        t.rotate(180);
    t.scale(s, s);
    t.translate(-50, -50);
    return t.map(SuitPath(suit));
}

bool IsRed(Suit suit)
{
    return suit == Suit::Diamonds || suit == Suit::Hearts;
}

QColor SuitColour(Suit suit)
{
    return IsRed(suit) ? colour::kRed : colour::kBlack;
}

} // namespace art
