/*
 * Paints picture buttons and stock-phrase tabs in three looks. Button takes its colours from
 * PaletteFor, draws an optional halo, the gradient body and a gloss, then an optional mark from
 * PaintMark on the left, and finally the caption in whatever room is left. Tab draws one shape,
 * rounded on top only, with its own pair of colour sets.
 */
#include "buttons.h"

#include "picture.h"
#include "style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>

namespace art {
namespace {

// Colours of one look: gradient ends, outline, caption ink and halo. The halo is transparent
// except in the hover look.
struct Palette
{
    QColor top, bottom, border, ink, glow;
};

// Normal falls out of the switch to the final return, which also serves any value not listed.
Palette PaletteFor(Look look)
{
    switch (look) {
    case Look::Hover:
        return {QColor(0xff, 0xfa, 0xd8), QColor(0xff, 0xc2, 0x3c), QColor(0xc8, 0x6c, 0x00),
                QColor(0x8a, 0x1c, 0x00), QColor(0xff, 0xff, 0xf0)};
    case Look::Disabled:
        return {QColor(0xdc, 0xdc, 0xd8), QColor(0xa4, 0xa4, 0xa0), QColor(0x78, 0x78, 0x74),
                QColor(0x74, 0x74, 0x70), QColor(0, 0, 0, 0)};
    case Look::Normal:
        break;
    }
    return {QColor(0xfb, 0xd8, 0x7c), QColor(0xd8, 0x8e, 0x22), QColor(0x86, 0x52, 0x0c),
            colour::kInk, QColor(0, 0, 0, 0)};
}

void PaintMark(QPainter &p, Mark mark, const QRectF &box, Look look)
{
    // r is half the box's smaller side. Lamps are circles of radius 0.8 r, and swatches are
    // rectangles 2r wide and 1.6r high.
    const double r = std::min(box.width(), box.height()) / 2;
    const QPointF c = box.center();
    p.setPen(QPen(QColor(0x50, 0x30, 0x08, look == Look::Disabled ? 90 : 200), 1));
    QColor fill;
    switch (mark) {
    case Mark::Off:
        fill = QColor(0xd8, 0x30, 0x28);
        break;
    case Mark::On:
        fill = QColor(0x30, 0xb8, 0x40);
        break;
    case Mark::Blue:
        fill = colour::kBlueFelt;
        break;
    case Mark::Green:
        fill = colour::kFelt;
        break;
    // No mark draws nothing, although the pen has already been set on the painter.
    case Mark::None:
        return;
    }
    // Disabled marks are blended with grey so they fade along with the button.
    if (look == Look::Disabled)
        fill = Mix(fill, QColor(0xb0, 0xb0, 0xb0), 0.7);
    p.setBrush(fill);
    if (mark == Mark::Blue || mark == Mark::Green) {
        p.drawRoundedRect(QRectF(c.x() - r, c.y() - r * 0.8, 2 * r, 1.6 * r), 2, 2);
    } else {
        // Lamps get a small white highlight up and to the left of centre. The pen is cleared
        // first, so the highlight has no outline.
        p.drawEllipse(c, r * 0.8, r * 0.8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QPointF(c.x() - r * 0.25, c.y() - r * 0.3), r * 0.28, r * 0.22);
    }
}

} // namespace

QImage Button(const ButtonStyle &style, Look look)
{
    const Palette pal = PaletteFor(look);
    const QSizeF s = style.size;
    QImage img = Canvas(style.size.width(), style.size.height());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1 px edge on pixel centres, so antialiasing keeps it
    // sharp.
    const QRectF outer(0.5, 0.5, s.width() - 1, s.height() - 1);
    // The corner radius is 30% of the height, capped at 7: a 20 px button gets 6, and any button
    // about 24 px or taller gets 7.
    const double radius = std::min(7.0, s.height() * 0.3);
    // The halo is drawn before the body, which covers everything but its outer ring.
    if (look == Look::Hover) {
        // A soft halo inside the edge marks the button under the mouse.
        p.setPen(QPen(pal.glow, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    const QRectF body = outer.adjusted(1, 1, -1, -1);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(VerticalGradient(body, pal.top, pal.bottom));
    p.drawRoundedRect(body, radius - 1, radius - 1);
    // Gloss on the upper half.
    QPainterPath gloss;
    gloss.addRoundedRect(body.adjusted(1.5, 1.5, -1.5, -body.height() * 0.5), radius - 2,
                         radius - 2);
    QLinearGradient g(body.topLeft(), QPointF(body.left(), body.center().y()));
    g.setColorAt(0, QColor(255, 255, 255, look == Look::Disabled ? 70 : 130));
    g.setColorAt(1, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(gloss);

    QRectF textBox = body.adjusted(3, 2, -3, -2);
    if (style.mark != Mark::None) {
        // The mark is 62% of the text box height, at most 12, and the caption box then starts m +
        // 3 further right. For a 24 px button the text box is 17 high, so m is about 10.5.
        const double m = std::min(textBox.height() * 0.62, 12.0);
        PaintMark(p, style.mark, QRectF(textBox.left() + 1, textBox.center().y() - m / 2, m, m),
                  look);
        textBox.setLeft(textBox.left() + m + 3);
    }
    const QPainterPath caption = CaptionPath(style.caption, textBox, style.pixelSize);
    // A white copy one pixel lower gives an embossed edge. It is left out of the disabled look.
    if (look != Look::Disabled)
        FillText(p, caption.translated(0, 1), QColor(255, 255, 255, 110), 0.6);
    FillText(p, caption, pal.ink, style.pixelSize >= 14 ? 0.6 : 0.35);
    return img;
}

QImage Tab(QSize size, const QString &caption, Look look)
{
    QImage img = Canvas(size.width(), size.height());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The rectangle runs 4 px below the picture and is then cut to the picture, so the bottom
    // corners and bottom edge fall outside and only the top stays rounded.
    const QRectF r(0.5, 0.5, size.width() - 1, size.height() + 4);
    QPainterPath shape;
    shape.addRoundedRect(r, 4, 4);
    QPainterPath clip;
    clip.addRect(0, 0, size.width(), size.height());
    shape = shape.intersected(clip);
    // The disabled look draws the same as the normal one; only hover changes the colours.
    const bool hover = look == Look::Hover;
    p.setPen(QPen(hover ? QColor(0xb0, 0x66, 0x08) : QColor(0x2a, 0x1a, 0x0c), 1));
    p.setBrush(hover ? VerticalGradient(r, QColor(0xff, 0xe8, 0x9a), QColor(0xf0, 0xa8, 0x30))
                     : VerticalGradient(r, QColor(0x8a, 0x64, 0x34), QColor(0x5c, 0x3e, 0x1e)));
    p.drawPath(shape);
    const QPainterPath text =
        CaptionPath(caption, QRectF(2, 1.5, size.width() - 4, size.height() - 3), 11);
    FillText(p, text, hover ? colour::kInk : QColor(0xff, 0xea, 0xb8), 0.3);
    return img;
}

} // namespace art
