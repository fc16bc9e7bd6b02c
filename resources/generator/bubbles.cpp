/*
 * Paints the speech bubbles shown by a seat during play and the empty phrase-bubble windows, each
 * as a picture of fixed size. PlayGeometry, or a hand-set table in PhraseBubbleWindow, gives a
 * body rectangle and three tail points. BubbleShape or Burst turns these into one outline. The
 * public functions then fill it with a gradient, add a gloss strip and, for play bubbles, lay the
 * caption into an inner box. The right seat is handled apart throughout: its bubble uses only the
 * leftmost kRightSeatBubbleWidth columns, and its text boxes shrink to match.
 */
#include "bubbles.h"

#include "picture.h"
#include "style.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cmath>

namespace art {
namespace {

// A rounded body with a tail whose tip lies at `tip`, leaving the body between `base0` and `base1`.
QPainterPath BubbleShape(const QRectF &body, double radius, QPointF base0, QPointF base1,
                         QPointF tip)
{
    // Uniting the body with the tail and simplifying the result gives one outline, so the stroke
    // drawn later runs round the whole bubble with no seam where the tail meets the body.
    QPainterPath b;
    b.addRoundedRect(body, radius, radius);
    QPainterPath tail;
    tail.moveTo(base0);
    // Each control point lies on the straight line between a base point and the tip, so both
    // curves draw as straight edges.
    tail.quadTo((base0 + tip) / 2 + QPointF(0, 0), tip);
    tail.quadTo((base1 + tip) / 2, base1);
    tail.closeSubpath();
    return b.united(tail).simplified();
}

// Body rectangle and tail of one bubble: base0 and base1 are where the tail leaves the body, and
// tip is where it points.
struct Geometry
{
    QRectF body;
    QPointF base0, base1, tip;
};

// Body and tail of a play bubble: the tail points at the seat. The right seat's bubble lies
// so close to the table's right edge that only the picture's left part is on the table: it is
// drawn there, narrow and upright, its tail reaching down to the right towards the seat.
Geometry PlayGeometry(Side side, QSizeF size)
{
    // Each case leaves a margin on the tail's side. For Left the body starts at x 16 and the tip
    // sits at x 1.5. For Top the body starts at y 17 and the tip reaches up to y 1.5.
    const double w = size.width(), h = size.height();
    switch (side) {
    case Side::Left:
        return {QRectF(16, 3, w - 19, h - 6), QPointF(24, h * 0.52), QPointF(24, h * 0.78),
                QPointF(1.5, h * 0.8)};
    case Side::Top:
        return {QRectF(3, 17, w - 6, h - 20), QPointF(w * 0.22, 24), QPointF(w * 0.44, 24),
                QPointF(w * 0.16, 1.5)};
    case Side::Right: {
        // Worked for the 131 x 102 play picture: right is 65.5, and the body is (2, 3, 55.5, 76),
        // ending at x 57.5 and y 79. The tail leaves the body at (37.5, 77) and (55.5, 61), and
        // its tip is at (65.5, 98), still inside the 68 columns that show.
        const double right = kRightSeatBubbleWidth - 2.5;
        const QRectF body(2, 3, right - 10, h - 26);
        return {body, QPointF(body.right() - 20, body.bottom() - 2),
                QPointF(body.right() - 2, body.bottom() - 18), QPointF(right, h - 4)};
    }
    // Bottom breaks out to the final return, which puts the body at y 3..85 and the tip at y
    // 100.5. Any value outside the four cases gets the same geometry.
    case Side::Bottom:
        break;
    }
    return {QRectF(3, 3, w - 6, h - 20), QPointF(w * 0.22, h - 24), QPointF(w * 0.44, h - 24),
            QPointF(w * 0.16, h - 1.5)};
}

// A spiky ellipse inside r with 2 × points vertices, starting at the top. Even vertices sit on the
// ellipse; odd ones are pulled in towards the centre.
QPainterPath Burst(const QRectF &r, int points, double depth)
{
    QPainterPath p;
    const QPointF c = r.center();
    for (int i = 0; i < points * 2; ++i) {
        // Vertices with i % 4 == 1 are turned a further 0.06 rad and pulled in by the full depth,
        // while the other inner ones are pulled in by 0.8 of it, so the spikes are uneven. With
        // points 11 and depth 0.26 the angle step is π/11, and the inner vertices sit at 0.74 and
        // 0.792 of the half-width and half-height.
        const double a = -M_PI / 2 + i * M_PI / points + (i % 4 == 1 ? 0.06 : 0);
        const double k = i % 2 == 0 ? 1.0 : 1.0 - depth * (i % 4 == 1 ? 1.0 : 0.8);
        const QPointF q(c.x() + r.width() / 2 * k * std::cos(a),
                        c.y() + r.height() / 2 * k * std::sin(a));
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

// A triangle 1.2 × size wide and size high around c (0.55 × size above, 0.45 × size below), with
// an upright bar and a dot inside it.
void PaintWarningSign(QPainter &p, const QPointF &c, double size)
{
    QPainterPath tri;
    tri.moveTo(c.x(), c.y() - size * 0.55);
    tri.lineTo(c.x() + size * 0.6, c.y() + size * 0.45);
    tri.lineTo(c.x() - size * 0.6, c.y() + size * 0.45);
    tri.closeSubpath();
    p.setPen(QPen(QColor(0x70, 0x10, 0x10), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xff, 0xd8, 0x30));
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x10, 0x08));
    p.drawRoundedRect(QRectF(c.x() - size * 0.07, c.y() - size * 0.25, size * 0.14, size * 0.42), 1,
                      1);
    p.drawEllipse(QPointF(c.x(), c.y() + size * 0.3), size * 0.08, size * 0.08);
}

} // namespace

QImage PlayBubble(BubbleKind kind, Side side)
{
    const QSize size(131, 102);
    QImage img = Canvas(size.width(), size.height());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Geometry g = PlayGeometry(side, size);
    // A burst's spikes need no rounded corners' room: it takes the whole width it may show.
    if (kind == BubbleKind::Bomb && side == Side::Right)
        g.body = QRectF(1, 2, kRightSeatBubbleWidth - 4, g.body.height() + 8);
    // For the right seat the bomb's box is therefore (1, 2, 64, 84) in the 131 x 102 picture.
    const QRectF body = g.body;
    if (kind == BubbleKind::Bomb) {
        // The burst replaces the rounded body. Its tail is a straight triangle united with it, so
        // the stroke follows one outline.
        QPainterPath shape = Burst(body, 11, 0.26);
        QPainterPath tail;
        tail.moveTo(g.base0);
        tail.lineTo(g.tip);
        tail.lineTo(g.base1);
        tail.closeSubpath();
        shape = shape.united(tail).simplified();
        // Radial fill from yellow at the centre to red at 0.55 of the body width; beyond that
        // radius the outer colour holds.
        QRadialGradient rg(body.center(), body.width() * 0.55);
        rg.setColorAt(0, QColor(0xff, 0xf0, 0x60));
        rg.setColorAt(0.55, QColor(0xff, 0x98, 0x20));
        rg.setColorAt(1, QColor(0xe0, 0x30, 0x10));
        p.setPen(QPen(QColor(0x7a, 0x14, 0x00), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(rg);
        p.drawPath(shape);
        const bool narrow = side == Side::Right;
        // The narrow box keeps the caption inside the bomb's 64 columns, and the wide box keeps it
        // off the spikes.
        const QPainterPath text = CaptionPath(
            QStringLiteral("炸弹"),
            narrow ? body.adjusted(9, 27, -9, -25) : body.adjusted(24, 20, -24, -20), 34);
        // The dark pass goes first and the white pass over it. Painted the other way round, the
        // dark pass would cover the white letters.
        FillText(p, text, QColor(0x7a, 0x10, 0x00), 4.0);
        FillText(p, text, QColor(0xff, 0xff, 0xff), 0.8);
        return img;
    }
    // Every kind except the bomb uses the rounded body with radius 16.
    const QPainterPath shape = BubbleShape(body, 16, g.base0, g.base1, g.tip);
    QColor top, bottom, edge, ink;
    switch (kind) {
    case BubbleKind::Alarm:
        top = QColor(0xff, 0x6a, 0x5a);
        bottom = QColor(0xc8, 0x14, 0x14);
        edge = QColor(0x6a, 0x06, 0x06);
        ink = Qt::white;
        break;
    case BubbleKind::Claim:
        top = QColor(0xff, 0xec, 0x9a);
        bottom = QColor(0xf0, 0xb0, 0x38);
        edge = QColor(0x8a, 0x56, 0x08);
        ink = QColor(0x6a, 0x1a, 0x00);
        break;
    // Pass, and any kind not listed, gets the white bubble.
    default:
        top = QColor(0xff, 0xff, 0xff);
        bottom = QColor(0xe4, 0xea, 0xf0);
        edge = QColor(0x50, 0x5a, 0x66);
        ink = QColor(0x22, 0x30, 0x44);
        break;
    }
    p.setPen(QPen(edge, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(VerticalGradient(body, top, bottom));
    p.drawPath(shape);
    // Gloss along the top of the body.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    // The gloss starts 4 px below the top of the body and ends 60% of the body's height above its
    // bottom.
    p.drawRoundedRect(body.adjusted(8, 4, -8, -body.height() * 0.6), 10, 10);
    const bool narrow = side == Side::Right;
    // The narrow bubble has smaller margins, so its caption keeps as much of the 55.5 px body
    // width as it can.
    const QRectF inner = narrow ? body.adjusted(5, 7, -5, -7) : body.adjusted(10, 8, -10, -8);
    switch (kind) {
    case BubbleKind::Alarm: {
        // Beside the caption, or above it in the narrow bubble.
        const QPointF sign = narrow ? QPointF(inner.center().x(), inner.top() + 12)
                                    : QPointF(inner.left() + 14, inner.center().y());
        PaintWarningSign(p, sign, narrow ? 22 : 26);
        // In the narrow bubble the caption starts 28 px below the inner top, under the sign
        // centred 12 px down. In the wide one it starts 30 px right of the inner left edge, past
        // the sign centred 14 px in.
        const QRectF caption = narrow ? inner.adjusted(0, 28, 0, -6) : inner.adjusted(30, 4, 0, -4);
        const QPainterPath t = CaptionPath(QStringLiteral("报警"), caption, 30);
        FillText(p, t, QColor(0x6a, 0x06, 0x06), 3.0);
        FillText(p, t, ink, 0.8);
        break;
    }
    case BubbleKind::Claim: {
        // The first line takes the top half of the inner box. The second starts at 54% and runs to
        // the bottom, leaving a 4% gap between them.
        const QRectF l1(inner.left(), inner.top(), inner.width(), inner.height() * 0.5);
        const QRectF l2(inner.left(), inner.top() + inner.height() * 0.54, inner.width(),
                        inner.height() * 0.46);
        const double pad = narrow ? 0 : 4;
        FillText(p, CaptionPath(QStringLiteral("我来做"), l1.adjusted(pad, 1, -pad, -1), 26), ink,
                 1.0);
        FillText(p, CaptionPath(QStringLiteral("Vexar"), l2.adjusted(pad, 1, -pad, -1), 26),
                 QColor(0xb0, 0x20, 0x10), 1.0);
        break;
    }
    default:
        // The pass caption fills the whole inner box on its own, at pixel size 48.
        FillText(p, CaptionPath(QStringLiteral("过"), inner, 48), ink, 1.2);
        break;
    }
    return img;
}

QImage PhraseBubbleWindow(Side side)
{
    // The label of the phrase sits at a fixed place in each window; the tail is on the other side.
    QSize size;
    Geometry g;
    // Each screen position has its own picture size and hand-set geometry. For Bottom the body
    // ends at y 71 and the tip hangs at (14, 89). For Right the tip rises to (196, 2), above a
    // body starting at y 22.
    switch (side) {
    case Side::Bottom:
        size = QSize(174, 92);
        g = {QRectF(4, 3, 166, 68), QPointF(30, 64), QPointF(56, 64), QPointF(14, 89)};
        break;
    case Side::Left:
        size = QSize(198, 92);
        g = {QRectF(28, 3, 167, 86), QPointF(36, 30), QPointF(36, 54), QPointF(2, 22)};
        break;
    case Side::Top:
        size = QSize(208, 104);
        g = {QRectF(3, 28, 202, 73), QPointF(30, 36), QPointF(58, 36), QPointF(16, 2)};
        break;
    case Side::Right:
        size = QSize(208, 104);
        g = {QRectF(3, 22, 202, 79), QPointF(150, 30), QPointF(176, 30), QPointF(196, 2)};
        break;
    }
    QImage img = Canvas(size.width(), size.height());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The same outline as the play bubbles, with radius 18 and a 2 px edge. The gloss here is
    // opaque white and ends 65% of the body's height above its bottom.
    const QPainterPath shape = BubbleShape(g.body, 18, g.base0, g.base1, g.tip);
    p.setPen(QPen(QColor(0x50, 0x5a, 0x66), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(VerticalGradient(g.body, QColor(0xff, 0xff, 0xff), QColor(0xea, 0xf0, 0xf6)));
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawRoundedRect(g.body.adjusted(10, 4, -10, -g.body.height() * 0.65), 10, 10);
    return img;
}

} // namespace art
