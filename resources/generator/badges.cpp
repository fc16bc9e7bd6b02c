/*
 * Paints the table's small fixed-size images (the ready and first-player badges, the Vexar marker,
 * the multiplier and wealth badges, strips, frames and setting labels), each function returning a
 * fresh QImage drawn with its own antialiased QPainter. A few private helpers give the common
 * pieces: a four-colour metal palette chosen by tier, a tilted coin, a gold-rimmed dark plate, a
 * sunken inset and a gold gradient for captions. The public painters stack these with hand-built
 * paths and caption paths, and the later shapes in each function cover the earlier ones.
 */
#include "badges.h"

#include "avatars.h"
#include "picture.h"
#include "style.h"
#include "suits.h"

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace art {
namespace {

// A palette for one metal: light and dark are the ends of its gradients, edge outlines the shape,
// and ink colours text laid over it.
struct Metal
{
    QColor light, dark, edge, ink;
};

// Tier 1 gives silver and tier 2 gold; every other value, including 0 and negatives, falls to
// copper.
Metal MetalForTier(int tier)
{
    switch (tier) {
    case 1: // silver
        return {QColor(0xfa, 0xfc, 0xff), QColor(0x9c, 0xa6, 0xb2), QColor(0x58, 0x60, 0x6c),
                QColor(0x2c, 0x34, 0x44)};
    case 2: // gold
        return {QColor(0xff, 0xf0, 0xa0), QColor(0xe0, 0x98, 0x18), QColor(0x8a, 0x54, 0x04),
                QColor(0x5a, 0x24, 0x00)};
    default: // copper
        return {QColor(0xf8, 0xc8, 0xa0), QColor(0xb8, 0x64, 0x34), QColor(0x6a, 0x30, 0x10),
                QColor(0x4a, 0x18, 0x04)};
    }
}

// The ellipse is r wide but only 0.62 r tall, so the coin looks tilted. The radial gradient is
// centred up and left by 0.3 r and reaches 1.4 r, which puts the light colour at the upper left.
// For r = 6 that is a 12 x 7.44 coin whose highlight sits at c - (1.8, 1.8).
void PaintCoin(QPainter &p, const QPointF &c, double r, const Metal &m)
{
    p.setPen(QPen(m.edge, 0.9));
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.4);
    g.setColorAt(0, m.light);
    g.setColorAt(1, m.dark);
    p.setBrush(g);
    p.drawEllipse(c, r, r * 0.62);
}

// A dark panel with a gold rim: the common ground of the table's badges and strips.
void PaintPlate(QPainter &p, const QRectF &r, double radius,
                const QColor &top = QColor(0x5a, 0x1c, 0x14),
                const QColor &bottom = QColor(0x2e, 0x0c, 0x08))
{
    p.setPen(QPen(colour::kGoldDark, 1));
    p.setBrush(VerticalGradient(r, top, bottom));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(QColor(0xff, 0xe0, 0x90, 150), 1));
    p.setBrush(Qt::NoBrush);
    // The inner highlight is inset 1.5 px, so its corner radius shrinks by the same amount but is
    // held at 1 or more; radius 8 gives 6.5.
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), std::max(1.0, radius - 1.5),
                      std::max(1.0, radius - 1.5));
}

// The ramp runs dark at the top to lighter at the bottom, the reverse of PaintPlate's ramp.
void PaintInset(QPainter &p, const QRectF &r, double radius)
{
    p.setPen(QPen(QColor(0x14, 0x04, 0x02), 1));
    p.setBrush(VerticalGradient(r, QColor(0x1c, 0x08, 0x06), QColor(0x3a, 0x12, 0x0c)));
    p.drawRoundedRect(r, radius, radius);
}

QBrush GoldText(const QRectF &r)
{
    return VerticalGradient(r, QColor(0xff, 0xf0, 0xa8), QColor(0xf0, 0xb0, 0x30));
}

} // namespace

// The tier picks the badge's metal, while its coins always use the gold palette.
QImage ReadyBadge(int tier)
{
    const Metal m = MetalForTier(tier);
    QImage img = Canvas(70, 29);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, 69, 28);
    p.setPen(QPen(m.edge, 1));
    p.setBrush(VerticalGradient(r, m.light, m.dark));
    p.drawRoundedRect(r, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 90));
    // A translucent gloss band across the top: adjusting 69 x 28 by (3, 2, -3, -15) leaves 63 x 11
    // px.
    p.drawRoundedRect(r.adjusted(3, 2, -3, -15), 6, 6);
    // A tick, "OK", and one to three coins for the tier.
    p.setPen(QPen(QColor(0x20, 0x90, 0x30), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(7, 14.5);
    tick.lineTo(11.5, 19.5);
    tick.lineTo(19, 8.5);
    p.drawPath(tick);
    const QPainterPath ok = CaptionPath(QStringLiteral("OK"), QRectF(21, 5, 28, 19), 22);
    // The pale copy one pixel lower is painted first, so the ink text drawn next sits over it as
    // an embossed edge.
    FillText(p, ok.translated(0, 1), QColor(255, 255, 255, 140), 1.0);
    FillText(p, ok, m.ink, 1.0);
    // The loop runs tier + 1 times: tier 0 draws one coin and tier 2 draws three, stacked upward
    // 4.6 px apart at y 20.5, 15.9 and 11.3. A negative tier draws none.
    for (int i = 0; i <= tier; ++i)
        PaintCoin(p, QPointF(59.5, 20.5 - i * 4.6), 6, MetalForTier(2));
    return img;
}

QImage VexarMarker(bool woman)
{
    QImage img = Canvas(52, 56);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(26, 29);
    const double r = 18;
    // The ring colour is the only difference between the two markers apart from the bust.
    const QColor ring = woman ? QColor(0xd8, 0x3c, 0x7c) : QColor(0x2a, 0x6c, 0xd0);
    // The medallion with the bust.
    p.setPen(QPen(colour::kGoldDark, 1.2));
    p.setBrush(VerticalGradient(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r),
                                QColor(0xff, 0xe6, 0x88), QColor(0xd0, 0x8c, 0x18)));
    // The gold rim, with radius r + 2.5 = 20.5. The coloured disc of radius 17.5 is painted over
    // its centre, so only a 3 px gold ring shows.
    p.drawEllipse(c, r + 2.5, r + 2.5);
    QPainterPath disc;
    disc.addEllipse(c, r - 0.5, r - 0.5);
    p.setPen(QPen(ring.darker(140), 1));
    p.setBrush(VerticalGradient(disc.boundingRect(), ring.lighter(150), ring));
    p.drawPath(disc);
    p.save();
    // The bust box (44 x 46.6) is wider and taller than the disc, so the clip trims it to the
    // disc. Save and restore keep the clip off the crown and ribbon drawn next.
    p.setClipPath(disc);
    PaintBust(p, QRectF(c.x() - 22, c.y() - 17, 44, 46.6), woman);
    p.restore();
    // A crown on top.
    QPainterPath crown;
    // Three points of the crown peak at x 11, 26 and 41. Its base at y 15 lies below the
    // medallion's top at y 8.5, so the crown, drawn later, covers that edge.
    crown.moveTo(13, 15);
    crown.lineTo(11, 3.5);
    crown.lineTo(19, 9);
    crown.lineTo(26, 1);
    crown.lineTo(33, 9);
    crown.lineTo(41, 3.5);
    crown.lineTo(39, 15);
    crown.closeSubpath();
    p.setPen(QPen(QColor(0x7a, 0x44, 0x00), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(
        VerticalGradient(QRectF(0, 1, 52, 14), QColor(0xff, 0xf2, 0x90), QColor(0xe8, 0xa0, 0x18)));
    p.drawPath(crown);
    p.setBrush(QColor(0xe0, 0x20, 0x30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(26, 10.5), 2, 2);
    // The ribbon with the role's name.
    const QRectF ribbon(3, 43, 46, 12.5);
    p.setPen(QPen(QColor(0x6a, 0x04, 0x04), 1));
    p.setBrush(VerticalGradient(ribbon, QColor(0xe8, 0x38, 0x30), QColor(0xa8, 0x10, 0x10)));
    p.drawRoundedRect(ribbon, 3, 3);
    FillText(p, CaptionPath(QStringLiteral("Vexar"), ribbon.adjusted(3, 1.5, -3, -1.5), 11),
             QColor(0xff, 0xf0, 0xc0), 0.4);
    return img;
}

QImage MultiplierBadge()
{
    QImage img = Canvas(80, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintPlate(p, QRectF(0.5, 0.5, 79, 39), 8);
    const QRectF label(5, 8, 36, 24);
    FillText(p, CaptionPath(QStringLiteral("倍数"), label, 17), GoldText(label), 0.5);
    // The 32 x 30 inset on the right is left empty here.
    PaintInset(p, QRectF(43, 5, 32, 30), 5);
    return img;
}

QImage WealthBadge()
{
    QImage img = Canvas(80, 29);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The same plate as the other badges, with green colours passed in place of the default
    // red-brown.
    PaintPlate(p, QRectF(0.5, 0.5, 79, 28), 7, QColor(0x1c, 0x4c, 0x30), QColor(0x0a, 0x26, 0x16));
    // A gold coin, then the caption.
    const Metal gold = MetalForTier(2);
    PaintCoin(p, QPointF(10, 15), 6.5, gold);
    const QRectF label(18, 6, 28, 17);
    FillText(p, CaptionPath(QStringLiteral("财富"), label, 14), GoldText(label), 0.4);
    return img;
}

// Uses the same 70 x 29 outline, corner radius and gloss band as ReadyBadge, in teal.
QImage FirstPlayerMarker()
{
    QImage img = Canvas(70, 29);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, 69, 28);
    p.setPen(QPen(QColor(0x0c, 0x4a, 0x50), 1));
    p.setBrush(VerticalGradient(r, QColor(0x6a, 0xe0, 0xd8), QColor(0x18, 0x8a, 0x90)));
    p.drawRoundedRect(r, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawRoundedRect(r.adjusted(3, 2, -3, -15), 6, 6);
    // A small flag, then the caption.
    p.setPen(QPen(QColor(0x30, 0x20, 0x10), 1.4, Qt::SolidLine, Qt::RoundCap));
    // The flagpole at x 10; the flag below starts at x 10.5 so it hangs just right of the pole.
    p.drawLine(QPointF(10, 6), QPointF(10, 23));
    p.setPen(QPen(QColor(0x70, 0x08, 0x08), 0.8));
    p.setBrush(QColor(0xe8, 0x28, 0x28));
    QPainterPath flag;
    flag.moveTo(10.5, 6);
    flag.quadTo(16, 4.5, 21, 8);
    flag.quadTo(16, 11.5, 10.5, 14);
    flag.closeSubpath();
    p.drawPath(flag);
    const QPainterPath t = CaptionPath(QStringLiteral("首出"), QRectF(24, 5, 40, 19), 17);
    FillText(p, t.translated(0, 1), QColor(0, 40, 40, 120), 0.8);
    FillText(p, t, Qt::white, 0.6);
    return img;
}

QImage LocationStrip()
{
    QImage img = Canvas(394, 39);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintPlate(p, QRectF(0.5, 0.5, 393, 38), 10, QColor(0x4a, 0x30, 0x1c),
               QColor(0x22, 0x14, 0x0a));
    // A groove after the phrase tabs, and an inset behind the table text.
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    // A dark line and a light one a pixel apart read as an engraved groove. The half-pixel x keeps
    // each 1 px line on a single pixel column.
    p.drawLine(QPointF(70.5, 5), QPointF(70.5, 34));
    p.setPen(QPen(QColor(255, 230, 180, 60), 1));
    p.drawLine(QPointF(71.5, 5), QPointF(71.5, 34));
    p.setPen(QPen(QColor(0x10, 0x08, 0x04), 1));
    // The gradient's extent (y 10 to 35) differs slightly from the rectangle drawn next, so the
    // ramp's ends are set by this rect.
    p.setBrush(VerticalGradient(QRectF(120, 10, 176, 25), QColor(0x16, 0x0c, 0x06),
                                QColor(0x30, 0x1e, 0x10)));
    p.drawRoundedRect(QRectF(122, 9.5, 172, 27), 5, 5);
    // Small suit ornaments at the right end.
    const std::array<Suit, 4> suits{Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};
    for (int i = 0; i < 4; ++i) {
        const Suit s = suits[std::size_t(i)];
        p.setPen(Qt::NoPen);
        p.setBrush(IsRed(s) ? QColor(0xe8, 0x50, 0x40) : QColor(0xf0, 0xe0, 0xc0));
        // Suits sit 20 px apart at x 306, 326, 346 and 366; the last ends at 379, inside the
        // plate's right edge at 393.5. IsRed picks red for its suits and cream for the others.
        p.drawPath(SuitIn(s, QRectF(306 + i * 20, 13, 13, 13)));
    }
    return img;
}

QImage IndicatorFrame()
{
    QImage img = Canvas(73, 130);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintPlate(p, QRectF(0.5, 0.5, 72, 129), 8, QColor(0x1a, 0x50, 0x34), QColor(0x0a, 0x2c, 0x1a));
    const QRectF head(6, 8, 61, 18);
    FillText(p, CaptionPath(QStringLiteral("Quon牌"), head, 16), GoldText(head), 0.5);
    p.setPen(QPen(QColor(0xf2, 0xc2, 0x4e, 130), 1));
    p.drawLine(QPointF(10, 33.5), QPointF(63, 33.5));
    // The place of the indicator card: 50 x 65 at (12, 52).
    p.setPen(QPen(QColor(0xff, 0xe8, 0xa0, 120), 1, Qt::DashLine));
    p.setBrush(QColor(0, 0, 0, 60));
    // Offset half a pixel out from the 50 x 65 card place, so the 1 px dashed line runs just
    // around the card.
    p.drawRoundedRect(QRectF(11.5, 51.5, 51, 66), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc2, 0x4e, 90));
    // A faint spade centred at (36.5, 84.5), close to the card place's centre (37, 84.5).
    p.drawPath(SuitIn(Suit::Spades, QRectF(29, 77, 15, 15)));
    return img;
}

QImage WebPaneFrame()
{
    QImage img = Canvas(82, 80);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintPlate(p, QRectF(0.5, 0.5, 81, 79), 6, QColor(0x28, 0x3c, 0x58), QColor(0x12, 0x1c, 0x2c));
    // A bird in flight, shown while the pane has nothing to show.
    QPainterPath bird;
    bird.moveTo(20, 38);
    // The wings rise from (20, 38) and (62, 38) and meet at (41, 40). The body closes under them
    // through (42, 46) and (40, 46).
    bird.cubicTo(28, 28, 36, 30, 41, 40);
    bird.cubicTo(46, 30, 54, 28, 62, 38);
    bird.cubicTo(54, 35, 47, 38, 42, 46);
    // Every control point is the end point, so this segment is a short straight step from (42, 46)
    // to (40, 46).
    bird.cubicTo(40, 46, 40, 46, 40, 46);
    bird.cubicTo(35, 38, 28, 35, 20, 38);
    bird.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc2, 0x4e, 200));
    p.drawPath(bird);
    return img;
}

QImage SeatChangeStrip()
{
    QImage img = Canvas(185, 35);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintPlate(p, QRectF(0.5, 0.5, 184, 34), 10, QColor(0x2a, 0x3a, 0x6a),
               QColor(0x10, 0x18, 0x38));
    // Two curved arrows chasing each other at either end: seats changing places.
    for (const double x : {13.0, 172.0}) {
        p.setPen(QPen(QColor(0xf2, 0xc2, 0x4e), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Each
        // arc covers 150 degrees, leaving 30-degree gaps at 0 to 30 and 180 to 210 where the
        // arrowheads go.
        p.drawArc(QRectF(x - 7, 10.5, 14, 14), 30 * 16, 150 * 16);
        p.drawArc(QRectF(x - 7, 10.5, 14, 14), 210 * 16, 150 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf2, 0xc2, 0x4e));
        QPainterPath a;
        // One arrowhead sits in the right-hand gap and its mirror image in the left-hand gap. Both
        // go into one path, so a single drawPath fills the pair.
        a.moveTo(x + 7.5, 13);
        a.lineTo(x + 9, 19);
        a.lineTo(x + 3.5, 16.5);
        a.closeSubpath();
        a.moveTo(x - 7.5, 22);
        a.lineTo(x - 9, 16);
        a.lineTo(x - 3.5, 18.5);
        a.closeSubpath();
        p.drawPath(a);
    }
    return img;
}

QImage SettingLabel(const QString &text, SettingIcon icon)
{
    QImage img = Canvas(100, 36);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, 99, 35);
    p.setPen(QPen(QColor(0x9a, 0x70, 0x30), 1));
    p.setBrush(VerticalGradient(r, QColor(0xff, 0xf6, 0xde), QColor(0xf0, 0xdc, 0xa8)));
    p.drawRoundedRect(r, 8, 8);
    const QColor ink = colour::kInk;
    const QPointF c(15, 18);
    // This pen and brush serve every icon unless a case changes them; a SettingIcon value without
    // a case draws no icon but still gets its text.
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    switch (icon) {
    case SettingIcon::Music: {
        p.drawEllipse(QPointF(c.x() - 3, c.y() + 6), 3.2, 2.5);
        p.drawEllipse(QPointF(c.x() + 5, c.y() + 4), 3.2, 2.5);
        // The note heads are filled; the brush is then cleared so the stems and the 3 px
        // flat-capped beam are only stroked.
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(c.x() - 0.2, c.y() + 6), QPointF(c.x() - 0.2, c.y() - 7));
        p.drawLine(QPointF(c.x() + 7.8, c.y() + 4), QPointF(c.x() + 7.8, c.y() - 9));
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(c.x() - 0.2, c.y() - 6), QPointF(c.x() + 7.8, c.y() - 8));
        break;
    }
    case SettingIcon::Speaker: {
        QPainterPath s;
        s.moveTo(c.x() - 8, c.y() - 3);
        s.lineTo(c.x() - 4, c.y() - 3);
        s.lineTo(c.x() + 1, c.y() - 8);
        s.lineTo(c.x() + 1, c.y() + 8);
        s.lineTo(c.x() - 4, c.y() + 3);
        s.lineTo(c.x() - 8, c.y() + 3);
        s.closeSubpath();
        p.drawPath(s);
        p.setBrush(Qt::NoBrush);
        // Spans of -50 to +50 degrees put both sound waves on the speaker's right, on circles of
        // 10 and 18 px.
        p.drawArc(QRectF(c.x() - 3, c.y() - 5, 10, 10), -50 * 16, 100 * 16);
        p.drawArc(QRectF(c.x() - 4, c.y() - 9, 18, 18), -50 * 16, 100 * 16);
        break;
    }
    case SettingIcon::Bell: {
        QPainterPath b;
        b.moveTo(c.x() - 8, c.y() + 5);
        b.cubicTo(c.x() - 5, c.y() + 2, c.x() - 7, c.y() - 8, c.x(), c.y() - 8);
        b.cubicTo(c.x() + 7, c.y() - 8, c.x() + 5, c.y() + 2, c.x() + 8, c.y() + 5);
        b.closeSubpath();
        p.drawPath(b);
        p.drawEllipse(QPointF(c.x(), c.y() + 7.5), 2, 2);
        break;
    }
    case SettingIcon::Table: {
        // A thinner 1 px pen outlines two 9 x 14 halves of the table icon, one in each felt
        // colour.
        p.setPen(QPen(ink, 1));
        p.setBrush(colour::kFelt);
        p.drawRoundedRect(QRectF(c.x() - 9, c.y() - 7, 9, 14), 2, 2);
        p.setBrush(colour::kBlueFelt);
        p.drawRoundedRect(QRectF(c.x() + 0.5, c.y() - 7, 9, 14), 2, 2);
        break;
    }
    }
    // The caption box starts at x 30, clear of the icon drawn around (15, 18).
    FillText(p, CaptionPath(text, QRectF(30, 6, 64, 24), 15), ink, 0.5);
    return img;
}

} // namespace art
