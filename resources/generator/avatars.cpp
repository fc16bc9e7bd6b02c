/*
 * Paints cartoon bust portraits for 20 fixed personas, ten men and then ten women, in a drawing
 * space 85 wide and 90 high. Each Persona chooses a hair style, colours, a mouth shape and a set
 * of extra bits, which Has tests. PaintPersona paints the layers from back to front: hair behind
 * the head, body, ears, face and features, then hair and headwear on top, so each later layer
 * covers the earlier ones. Avatar paints one persona by index on a background panel, scales it up
 * and frames it. PaintBust paints persona 0 or 10 alone, scaled into any box.
 */
#include "avatars.h"

#include "picture.h"
#include "style.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <cstddef>

namespace art {
namespace {

// There is one style per persona, in the order Personas lists them. PaintFrontHair handles all
// twenty, but PaintBackHair draws only a few.
enum class Hair {
    SidePart,
    Spiky,
    Bald,
    Afro,
    Cap,
    Slick,
    TiedBack,
    Buzz,
    Fringe,
    Beanie,
    LongStraight,
    Ponytail,
    Bob,
    LongCurly,
    TwinBuns,
    Pixie,
    Braids,
    Wavy,
    GreyBun,
    SunHat,
};

// Each extra is a single bit, so any set of extras fits in Persona::extras as their OR.
enum class Extra : unsigned {
    None = 0,
    Glasses = 1,
    Sunglasses = 2,
    Beard = 4,
    Moustache = 8,
    Goatee = 16,
    Freckles = 32,
    Earrings = 64,
    Bow = 128,
    Flower = 256,
    Headband = 512,
    Headphones = 1024,
    Scarf = 2048,
    Tie = 4096,
    Blush = 8192,
};

// Returns unsigned rather than Extra, so a combination does not need to be a named enumerator.
// Single extras in the table are cast with unsigned(...) to match.
constexpr unsigned operator|(Extra a, Extra b)
{
    return unsigned(a) | unsigned(b);
}

struct Persona
{
    Hair hair;
    QColor hairColour;
    QColor skin;
    QColor shirt;
    QColor backTop, backBottom;
    // OR of Extra bits, read through Has.
    unsigned extras;
    // Selects thinner brows, eyelash strokes, pinker lips and a thicker smile line.
    bool woman;
    // Any value other than 1 or 2 is drawn as the smile, like 0.
    int mouth; // 0 smile, 1 open grin, 2 small
};

// Five skin tones shared by the personas. Faces, necks, noses and freckles use lighter or darker
// shades of them.
const QColor kSkinLight(0xfc, 0xdc, 0xc0), kSkinFair(0xf6, 0xcc, 0xa6), kSkinTan(0xe0, 0xaa, 0x7a),
    kSkinBrown(0xb0, 0x74, 0x48), kSkinDark(0x7e, 0x50, 0x30);

// The table is built again on each call. Entry i is avatar i, with woman false for 0-9 and true
// for 10-19.
std::array<Persona, 20> Personas()
{
    return {{
        // Men, m1..m10.
        {Hair::SidePart, QColor(0x6a, 0x40, 0x1c), kSkinFair, QColor(0x2e, 0x6c, 0xc8),
         QColor(0xc8, 0xe4, 0xff), QColor(0x7c, 0xae, 0xe8), unsigned(Extra::None), false, 0},
        {Hair::Spiky, QColor(0x1c, 0x1c, 0x24), kSkinLight, QColor(0xd0, 0x30, 0x30),
         QColor(0xff, 0xe0, 0xc0), QColor(0xf0, 0x9c, 0x6c), unsigned(Extra::None), false, 1},
        {Hair::Bald, QColor(0xb8, 0xb8, 0xbc), kSkinTan, QColor(0x3c, 0x8a, 0x4a),
         QColor(0xe0, 0xf2, 0xd0), QColor(0x9c, 0xcc, 0x88), Extra::Glasses | Extra::Beard, false,
         0},
        {Hair::Afro, QColor(0x20, 0x16, 0x12), kSkinDark, QColor(0xf0, 0xc0, 0x20),
         QColor(0xd8, 0xd0, 0xff), QColor(0x98, 0x88, 0xe0), unsigned(Extra::None), false, 1},
        {Hair::Cap, QColor(0xa0, 0x50, 0x20), kSkinLight, QColor(0xf0, 0x80, 0x20),
         QColor(0xd0, 0xf4, 0xf0), QColor(0x70, 0xc8, 0xc0), unsigned(Extra::Freckles), false, 1},
        {Hair::Slick, QColor(0xe8, 0xc4, 0x60), kSkinFair, QColor(0x24, 0x26, 0x30),
         QColor(0xe8, 0xe8, 0xec), QColor(0x9a, 0x9e, 0xaa), Extra::Sunglasses | Extra::Tie, false,
         2},
        {Hair::TiedBack, QColor(0x3a, 0x24, 0x14), kSkinBrown, QColor(0x7a, 0x3a, 0xb0),
         QColor(0xff, 0xe8, 0xa8), QColor(0xe8, 0xb4, 0x50), unsigned(Extra::Goatee), false, 0},
        {Hair::Buzz, QColor(0x40, 0x30, 0x24), kSkinTan, QColor(0x1c, 0x30, 0x68),
         QColor(0xcc, 0xd8, 0xe8), QColor(0x70, 0x84, 0xa8), unsigned(Extra::Moustache), false, 2},
        {Hair::Fringe, QColor(0x8a, 0x54, 0x28), kSkinLight, QColor(0x18, 0x9a, 0x98),
         QColor(0xff, 0xd4, 0xe0), QColor(0xe8, 0x8c, 0xa8), unsigned(Extra::Headphones), false, 0},
        {Hair::Beanie, QColor(0x2a, 0x1c, 0x10), kSkinFair, QColor(0x6a, 0x6a, 0x70),
         QColor(0xd8, 0xf0, 0xff), QColor(0x88, 0xc0, 0xe8), Extra::Scarf | Extra::Glasses, false,
         1},
        // Women, w1..w10.
        {Hair::LongStraight, QColor(0x18, 0x14, 0x18), kSkinLight, QColor(0xf0, 0x70, 0xa8),
         QColor(0xff, 0xe4, 0xf0), QColor(0xf4, 0xa8, 0xcc), Extra::Blush | Extra::Earrings, true,
         0},
        {Hair::Ponytail, QColor(0xf0, 0xc8, 0x58), kSkinLight, QColor(0x68, 0xb8, 0xf0),
         QColor(0xfc, 0xf0, 0xc8), QColor(0xf0, 0xd0, 0x78), Extra::Bow | Extra::Blush, true, 1},
        {Hair::Bob, QColor(0x6a, 0x3c, 0x1c), kSkinFair, QColor(0xd8, 0xa8, 0x20),
         QColor(0xd8, 0xf0, 0xe0), QColor(0x8c, 0xcc, 0xa4), unsigned(Extra::Glasses), true, 0},
        {Hair::LongCurly, QColor(0xc8, 0x48, 0x18), kSkinLight, QColor(0x2e, 0x9a, 0x50),
         QColor(0xe4, 0xe0, 0xff), QColor(0xa8, 0xa0, 0xe8), Extra::Freckles | Extra::Blush, true,
         1},
        {Hair::TwinBuns, QColor(0x14, 0x10, 0x14), kSkinFair, QColor(0xd8, 0x20, 0x30),
         QColor(0xff, 0xf0, 0xd0), QColor(0xf8, 0xc8, 0x88), Extra::Blush | Extra::Earrings, true,
         0},
        {Hair::Pixie, QColor(0x8a, 0x4c, 0xc8), kSkinTan, QColor(0x22, 0x22, 0x2a),
         QColor(0xd0, 0xf8, 0xf4), QColor(0x68, 0xd0, 0xc4), unsigned(Extra::Earrings), true, 2},
        {Hair::Braids, QColor(0x30, 0x1c, 0x10), kSkinBrown, QColor(0xf8, 0xd0, 0x30),
         QColor(0xff, 0xe0, 0xe8), QColor(0xf0, 0x98, 0xa8), unsigned(Extra::Flower), true, 1},
        {Hair::Wavy, QColor(0x7a, 0x48, 0x24), kSkinLight, QColor(0xf8, 0x80, 0x68),
         QColor(0xdc, 0xec, 0xff), QColor(0x90, 0xb4, 0xf0), Extra::Headband | Extra::Blush, true,
         0},
        {Hair::GreyBun, QColor(0xc8, 0xc8, 0xd0), kSkinFair, QColor(0xa8, 0x88, 0xd8),
         QColor(0xf0, 0xf4, 0xd8), QColor(0xc4, 0xd0, 0x90), Extra::Glasses | Extra::Earrings, true,
         0},
        {Hair::SunHat, QColor(0x3a, 0x22, 0x12), kSkinTan, QColor(0xf4, 0xf4, 0xf0),
         QColor(0xc8, 0xec, 0xff), QColor(0x5c, 0xb0, 0xe8), Extra::Blush | Extra::Earrings, true,
         0},
    }};
}

// True when any bit of e is set in the persona's extras.
bool Has(const Persona &p, Extra e)
{
    return (p.extras & unsigned(e)) != 0;
}

// The drawing is made for a box 85 x 90; a transform scales it elsewhere.
constexpr double kCx = 42.5, kCy = 41, kRx = 18.5, kRy = 21.5;

// Draws an egg-shaped head from the crown at (42.5, 19.5) down the right side to a chin near kCy +
// kRy and back up the left side. Control points at 1.1 kRx widen the temples, and the lower
// controls narrow the jaw.
QPainterPath HeadPath()
{
    QPainterPath p;
    p.moveTo(kCx, kCy - kRy);
    p.cubicTo(kCx + kRx * 1.1, kCy - kRy, kCx + kRx, kCy + kRy * 0.45, kCx + kRx * 0.55,
              kCy + kRy * 0.85);
    p.cubicTo(kCx + kRx * 0.3, kCy + kRy * 1.05, kCx - kRx * 0.3, kCy + kRy * 1.05,
              kCx - kRx * 0.55, kCy + kRy * 0.85);
    p.cubicTo(kCx - kRx, kCy + kRy * 0.45, kCx - kRx * 1.1, kCy - kRy, kCx, kCy - kRy);
    p.closeSubpath();
    return p;
}

// A translucent dark brown outline (alpha 200) with round caps and joins, 1.1 wide unless a width
// is given.
QPen Outline(double w = 1.1)
{
    return QPen(QColor(0x3a, 0x24, 0x18, 200), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void PaintBody(QPainter &p, const Persona &a)
{
    // Neck.
    p.setPen(Qt::NoPen);
    p.setBrush(a.skin.darker(112));
    // The neck runs from y 55 to 71 behind the chin, in darker skin so it reads as shadow under
    // the head.
    p.drawRect(QRectF(kCx - 6.5, kCy + 14, 13, 16));
    // Shoulders.
    QPainterPath body;
    // The shoulders start at y 91, one pixel below the 90-high box, so the shirt always runs off
    // the bottom edge.
    body.moveTo(4, 91);
    body.cubicTo(6, 76, 16, 70, 30, 68);
    body.quadTo(kCx, 74, 55, 68);
    body.cubicTo(69, 70, 79, 76, 81, 91);
    body.closeSubpath();
    p.setPen(Outline());
    p.setBrush(VerticalGradient(QRectF(0, 66, 85, 25), a.shirt.lighter(115), a.shirt.darker(115)));
    p.drawPath(body);
    // Collar.
    if (a.hair == Hair::TwinBuns) {
        p.setBrush(QColor(0xf2, 0xc2, 0x4e));
        p.drawRoundedRect(QRectF(kCx - 9, 66, 18, 6), 2, 2);
    } else {
        QPainterPath v;
        v.moveTo(kCx - 8, 68.5);
        v.lineTo(kCx, 77);
        v.lineTo(kCx + 8, 68.5);
        p.setPen(QPen(a.shirt.darker(150), 1.2));
        p.setBrush(a.skin.darker(105));
        p.drawPath(v);
    }
    // A tie draws a white shirt V over the collar, then a red tie from y 70 to a point at 88.
    if (Has(a, Extra::Tie)) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        QPainterPath shirt;
        shirt.moveTo(kCx - 8, 68.5);
        shirt.lineTo(kCx, 84);
        shirt.lineTo(kCx + 8, 68.5);
        shirt.closeSubpath();
        p.drawPath(shirt);
        p.setBrush(QColor(0xc8, 0x20, 0x30));
        QPainterPath tie;
        tie.moveTo(kCx - 2.5, 70);
        tie.lineTo(kCx + 2.5, 70);
        tie.lineTo(kCx + 3.5, 84);
        tie.lineTo(kCx, 88);
        tie.lineTo(kCx - 3.5, 84);
        tie.closeSubpath();
        p.drawPath(tie);
    }
    // The scarf is a band wrapped across the neck, a hanging end on the right, and a few white
    // stripes.
    if (Has(a, Extra::Scarf)) {
        p.setPen(Outline(0.8));
        p.setBrush(QColor(0xd8, 0x30, 0x30));
        p.drawRoundedRect(QRectF(kCx - 17, 64, 34, 9), 4, 4);
        p.drawRoundedRect(QRectF(kCx + 5, 68, 8, 18), 3, 3);
        p.setPen(QPen(QColor(255, 255, 255, 160), 1.4));
        p.drawLine(QPointF(kCx - 12, 66), QPointF(kCx - 12, 71));
        p.drawLine(QPointF(kCx - 4, 66), QPointF(kCx - 4, 71));
        p.drawLine(QPointF(kCx + 6, 80), QPointF(kCx + 12, 80));
    }
}

void PaintEars(QPainter &p, const Persona &a)
{
    p.setPen(Outline(0.9));
    p.setBrush(a.skin);
    // The ears sit on the head's side edges at kCx ∓ (kRx - 0.5). PaintFace draws the head
    // afterwards, which hides their inner halves.
    p.drawEllipse(QPointF(kCx - kRx + 0.5, kCy + 3), 3.6, 5.2);
    p.drawEllipse(QPointF(kCx + kRx - 0.5, kCy + 3), 3.6, 5.2);
    if (Has(a, Extra::Earrings)) {
        p.setPen(QPen(QColor(0x9a, 0x6a, 0x08), 0.6));
        p.setBrush(QColor(0xff, 0xd8, 0x40));
        // Earrings hang 6.5 below the ear centres.
        p.drawEllipse(QPointF(kCx - kRx + 0.5, kCy + 9.5), 1.9, 1.9);
        p.drawEllipse(QPointF(kCx + kRx - 0.5, kCy + 9.5), 1.9, 1.9);
    }
}

void PaintFace(QPainter &p, const Persona &a)
{
    p.setPen(Outline());
    // The light spot sits up and left of the head's middle, matching the highlight direction used
    // elsewhere.
    QRadialGradient g(QPointF(kCx - 4, kCy - 6), kRy * 1.4);
    g.setColorAt(0, a.skin.lighter(106));
    g.setColorAt(1, a.skin.darker(106));
    p.setBrush(g);
    p.drawPath(HeadPath());

    // The eyes sit 2 below the head centre and 7.6 to either side. Brows, glasses, freckles and
    // the mouth are placed from ey.
    const double ey = kCy + 2, ex = 7.6;
    // Brows.
    p.setPen(QPen(a.hairColour.darker(a.hairColour.lightness() > 150 ? 160 : 110),
                  a.woman ? 1.2 : 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int s : {-1, 1}) {
        QPainterPath brow;
        brow.moveTo(kCx + s * (ex - 4), ey - 6.2);
        brow.quadTo(kCx + s * ex, ey - 8.4, kCx + s * (ex + 4), ey - 6.4);
        p.drawPath(brow);
    }
    // Eyes.
    if (!Has(a, Extra::Sunglasses)) {
        for (int s : {-1, 1}) {
            const QPointF c(kCx + s * ex, ey);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(c, 3.4, 3.0);
            p.setBrush(QColor(0x30, 0x22, 0x18));
            p.drawEllipse(c + QPointF(0, 0.3), 2.1, 2.3);
            p.setBrush(Qt::white);
            p.drawEllipse(c + QPointF(-0.7, -0.6), 0.7, 0.7);
            // Women get two lash strokes at each eye's outer corner, mirrored by s.
            if (a.woman) {
                p.setPen(QPen(QColor(0x20, 0x14, 0x10), 1.0, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(c + QPointF(s * 2.8, -1.8), c + QPointF(s * 4.4, -3.0));
                p.drawLine(c + QPointF(s * 1.4, -2.6), c + QPointF(s * 2.2, -4.0));
            }
        }
    }
    // Nose.
    p.setPen(QPen(a.skin.darker(135), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath nose;
    // The nose is a small hook that starts below the eyes and ends 8.2 under them.
    nose.moveTo(kCx - 0.5, ey + 3);
    nose.quadTo(kCx + 2.2, ey + 7.5, kCx - 1.2, ey + 8.2);
    p.drawPath(nose);
    // Cheeks and freckles.
    if (Has(a, Extra::Blush)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0x80, 0x90, 90));
        p.drawEllipse(QPointF(kCx - 11, ey + 7), 3.6, 2.2);
        p.drawEllipse(QPointF(kCx + 11, ey + 7), 3.6, 2.2);
    }
    if (Has(a, Extra::Freckles)) {
        p.setPen(Qt::NoPen);
        p.setBrush(a.skin.darker(140));
        for (const QPointF d : {QPointF(-10, 6), QPointF(-12, 8), QPointF(-8.5, 8.5),
                                QPointF(10, 6), QPointF(12, 8), QPointF(8.5, 8.5)})
            p.drawEllipse(QPointF(kCx, ey) + d, 0.65, 0.65);
    }
    // Mouth.
    const double my = ey + 12.5;
    const QColor lip = a.woman ? QColor(0xd8, 0x40, 0x58) : QColor(0x90, 0x40, 0x30);
    // Mouth 1 is an open grin: a closed curve filled dark red with a white bar of teeth across its
    // top.
    if (a.mouth == 1) {
        QPainterPath m;
        m.moveTo(kCx - 5.5, my - 1);
        m.quadTo(kCx, my + 6, kCx + 5.5, my - 1);
        m.closeSubpath();
        p.setPen(QPen(lip.darker(130), 0.9));
        p.setBrush(QColor(0x8a, 0x20, 0x20));
        p.drawPath(m);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(kCx - 4, my - 0.8, 8, 1.6));
    } else {
        // The smile has half-width 5.2 and dips 3.6. Mouth 2 is narrower at 3.2 and dips only 1.8.
        const double w = a.mouth == 2 ? 3.2 : 5.2;
        p.setPen(QPen(lip, a.woman ? 1.8 : 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath m;
        m.moveTo(kCx - w, my - 0.5);
        m.quadTo(kCx, my + (a.mouth == 2 ? 1.8 : 3.6), kCx + w, my - 0.5);
        p.drawPath(m);
    }
    // Facial hair.
    const QColor fh = a.hairColour;
    if (Has(a, Extra::Beard)) {
        // The beard is a jaw band from ear level, round the chin, and back up to just under the
        // mouth. An ellipse at the mouth is cut out of it so the lips drawn before stay visible.
        QPainterPath beard;
        beard.moveTo(kCx - kRx + 1, kCy + 2);
        beard.cubicTo(kCx - kRx + 2, kCy + 26, kCx + kRx - 2, kCy + 26, kCx + kRx - 1, kCy + 2);
        beard.cubicTo(kCx + 12, kCy + 12, kCx + 6, my - 3, kCx, my - 3);
        beard.cubicTo(kCx - 6, my - 3, kCx - 12, kCy + 12, kCx - kRx + 1, kCy + 2);
        QPainterPath mouthHole;
        mouthHole.addEllipse(QPointF(kCx, my + 1), 5, 2.6);
        p.setPen(Outline(0.8));
        p.setBrush(fh);
        p.drawPath(beard.subtracted(mouthHole));
    }
    // The moustache is drawn for either extra, so a goatee always comes with one. The goatee adds
    // a rounded tuft under the lip.
    if (Has(a, Extra::Moustache) || Has(a, Extra::Goatee)) {
        p.setPen(Qt::NoPen);
        p.setBrush(fh);
        QPainterPath m;
        m.moveTo(kCx, my - 3.4);
        m.cubicTo(kCx + 4, my - 5.5, kCx + 8, my - 3.5, kCx + 8.5, my - 0.5);
        m.cubicTo(kCx + 5, my - 2, kCx + 2, my - 1.5, kCx, my - 1.8);
        m.cubicTo(kCx - 2, my - 1.5, kCx - 5, my - 2, kCx - 8.5, my - 0.5);
        m.cubicTo(kCx - 8, my - 3.5, kCx - 4, my - 5.5, kCx, my - 3.4);
        p.drawPath(m);
        if (Has(a, Extra::Goatee)) {
            QPainterPath g2;
            g2.moveTo(kCx - 3.5, my + 4);
            g2.quadTo(kCx, my + 11, kCx + 3.5, my + 4);
            g2.closeSubpath();
            p.drawPath(g2);
        }
    }
    // Glasses.
    if (Has(a, Extra::Glasses)) {
        // Frames 10 by 8 are centred on each eye, with a bridge between their inner edges. A faint
        // white fill tints the eyes behind them.
        p.setPen(QPen(QColor(0x30, 0x28, 0x24), 1.3));
        p.setBrush(QColor(255, 255, 255, 50));
        p.drawRoundedRect(QRectF(kCx - ex - 5, ey - 4.2, 10, 8), 2.5, 2.5);
        p.drawRoundedRect(QRectF(kCx + ex - 5, ey - 4.2, 10, 8), 2.5, 2.5);
        p.drawLine(QPointF(kCx - ex + 5, ey - 1), QPointF(kCx + ex - 5, ey - 1));
    }
    if (Has(a, Extra::Sunglasses)) {
        p.setPen(QPen(QColor(0x10, 0x10, 0x14), 1.2));
        p.setBrush(QColor(0x18, 0x1c, 0x28));
        QPainterPath lens;
        // Both lenses go into one path and are filled dark. A bridge and a white highlight on each
        // lens follow.
        lens.addRoundedRect(QRectF(kCx - ex - 5.5, ey - 4, 11, 7.5), 3, 3);
        lens.addRoundedRect(QRectF(kCx + ex - 5.5, ey - 4, 11, 7.5), 3, 3);
        p.drawPath(lens);
        p.drawLine(QPointF(kCx - 2, ey - 2), QPointF(kCx + 2, ey - 2));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawEllipse(QPointF(kCx - ex - 2, ey - 1.5), 1.6, 1.2);
        p.drawEllipse(QPointF(kCx + ex - 2, ey - 1.5), 1.6, 1.2);
    }
}

// Hair that lies behind the head and shoulders.
void PaintBackHair(QPainter &p, const Persona &a)
{
    // Back hair shares one gradient from lighter at y 10 to darker at y 80. Each style below only
    // chooses a shape.
    p.setPen(Outline(0.9));
    p.setBrush(VerticalGradient(QRectF(0, 10, 85, 70), a.hairColour.lighter(115),
                                a.hairColour.darker(110)));
    switch (a.hair) {
    case Hair::LongStraight:
        // Long straight hair is a rounded slab 50 high behind the head, reaching down past the
        // neck.
        p.drawRoundedRect(QRectF(kCx - kRx - 5, kCy - kRy + 2, 2 * kRx + 10, 50), 12, 12);
        break;
    case Hair::LongCurly:
    case Hair::Wavy: {
        QPainterPath h;
        const bool curly = a.hair == Hair::LongCurly;
        // Curly hair spreads 11 past the head's sides and wavy hair 8. Both reach 14 below the
        // head.
        h.addEllipse(QPointF(kCx, kCy + 6), kRx + (curly ? 11 : 8), kRy + 14);
        p.drawPath(h);
        break;
    }
    case Hair::Ponytail: {
        // The ponytail leaves the crown on the right, swings out, and ends near kCy + 26.
        QPainterPath t;
        t.moveTo(kCx + 12, kCy - 16);
        t.cubicTo(kCx + 34, kCy - 16, kCx + 34, kCy + 14, kCx + 24, kCy + 26);
        t.cubicTo(kCx + 26, kCy + 8, kCx + 22, kCy - 4, kCx + 12, kCy - 8);
        t.closeSubpath();
        p.drawPath(t);
        break;
    }
    case Hair::Bob:
        p.drawRoundedRect(QRectF(kCx - kRx - 4, kCy - kRy - 1, 2 * kRx + 8, 38), 14, 14);
        break;
    case Hair::Braids:
        // Each braid is five balls 6.5 apart, hanging just outside the head on each side.
        for (int s : {-1, 1}) {
            for (int i = 0; i < 5; ++i)
                p.drawEllipse(QPointF(kCx + s * (kRx + 1), kCy + 6 + i * 6.5), 4.2, 4.0);
        }
        break;
    case Hair::TiedBack: {
        // A small knot behind the right side of the head.
        p.drawEllipse(QPointF(kCx + kRx + 2, kCy - 6), 5, 4);
        break;
    }
    case Hair::Afro:
        for (int i = 0; i < 14; ++i) {
            // 14 balls lie along an arc from -1.1π to 0.1π: i = 13 gives -π + 1.2π - 0.1π. The arc
            // runs over the top and slightly below both sides. A large ellipse then fills the
            // middle.
            const double ang = -M_PI + i * (M_PI * 1.2 / 13) - 0.1 * M_PI;
            p.drawEllipse(
                QPointF(kCx + std::cos(ang) * (kRx + 2), kCy - 6 + std::sin(ang) * (kRy - 2)), 8.5,
                8.5);
        }
        p.drawEllipse(QPointF(kCx, kCy - 10), kRx + 6, kRy - 2);
        break;
    // The other styles have no hair behind the head.
    default:
        break;
    }
}

// Hair and headwear over the head.
void PaintFrontHair(QPainter &p, const Persona &a)
{
    const QColor c = a.hairColour;
    p.setPen(Outline(0.9));
    p.setBrush(VerticalGradient(QRectF(0, 10, 85, 40), c.lighter(120), c.darker(105)));
    // top is the crown of the head, 19.5 in the drawing space. Most shapes below are placed from
    // it.
    const double top = kCy - kRy;
    switch (a.hair) {
    case Hair::SidePart: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 1, kCy - 1);
        h.cubicTo(kCx - kRx - 3, top - 6, kCx + kRx + 3, top - 8, kCx + kRx + 1, kCy - 2);
        h.cubicTo(kCx + 10, top + 8, kCx - 4, top + 7, kCx - 8, top + 4);
        h.cubicTo(kCx - 12, top + 10, kCx - 15, top + 14, kCx - kRx - 1, kCy - 1);
        p.drawPath(h);
        break;
    }
    case Hair::Spiky: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 1, kCy - 2);
        const int n = 7;
        // Eight spikes span the head. Each base rises up to 6 toward the middle, and each tip
        // leans outward by (t - 0.5)·6 and stands up to 3 taller in the middle. For example, at t
        // = 0 the tip leans 3 left.
        for (int i = 0; i <= n; ++i) {
            const double t = double(i) / n;
            const double x = kCx - kRx - 1 + t * (2 * kRx + 2);
            const double base = top + 6 - std::sin(t * M_PI) * 6;
            h.lineTo(x - 2.5, base);
            h.lineTo(x + (t - 0.5) * 6, base - 9 - std::sin(t * M_PI) * 3);
        }
        h.lineTo(kCx + kRx + 1, kCy - 2);
        // The inner edge curves back across the forehead to close the shape.
        h.cubicTo(kCx + 8, top + 6, kCx - 8, top + 6, kCx - kRx - 1, kCy - 2);
        p.drawPath(h);
        break;
    }
    case Hair::Bald: {
        // Only side tufts are drawn, without an outline, then a translucent shine on the bare
        // scalp.
        p.setPen(Qt::NoPen);
        for (int s : {-1, 1}) {
            QPainterPath h;
            h.moveTo(kCx + s * (kRx + 0.5), kCy + 2);
            h.cubicTo(kCx + s * (kRx + 3), kCy - 6, kCx + s * (kRx - 2), kCy - 14,
                      kCx + s * (kRx - 6), kCy - 12);
            h.cubicTo(kCx + s * (kRx - 3), kCy - 6, kCx + s * (kRx - 2), kCy - 2,
                      kCx + s * (kRx + 0.5), kCy + 2);
            p.drawPath(h);
        }
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawEllipse(QPointF(kCx - 6, top + 6), 5, 2.6);
        break;
    }
    case Hair::Afro: {
        QPainterPath h;
        h.moveTo(kCx - kRx, kCy - 4);
        h.cubicTo(kCx - kRx + 2, top - 4, kCx + kRx - 2, top - 4, kCx + kRx, kCy - 4);
        h.cubicTo(kCx + 8, top + 7, kCx - 8, top + 7, kCx - kRx, kCy - 4);
        p.drawPath(h);
        break;
    }
    case Hair::Cap: {
        QPainterPath hair;
        // Side tufts are drawn first so the cap's crown covers their tops.
        hair.addEllipse(QPointF(kCx - kRx + 2, kCy - 3), 3.5, 6);
        hair.addEllipse(QPointF(kCx + kRx - 2, kCy - 3), 3.5, 6);
        p.drawPath(hair);
        const QColor cap(0xd8, 0x28, 0x28);
        p.setBrush(VerticalGradient(QRectF(0, top - 6, 85, 20), cap.lighter(120), cap.darker(110)));
        QPainterPath crown;
        crown.moveTo(kCx - kRx - 2, kCy - 7);
        crown.cubicTo(kCx - kRx - 2, top - 10, kCx + kRx + 2, top - 10, kCx + kRx + 2, kCy - 7);
        crown.closeSubpath();
        p.drawPath(crown);
        p.setBrush(cap.darker(115));
        QPainterPath brim;
        brim.moveTo(kCx - kRx - 2, kCy - 8);
        // The brim reaches kRx + 14 right of centre, so the peak points to the right.
        brim.cubicTo(kCx - 8, kCy - 12, kCx + 22, kCy - 12, kCx + kRx + 14, kCy - 5);
        brim.cubicTo(kCx + 18, kCy - 4, kCx - 8, kCy - 4, kCx - kRx - 2, kCy - 6);
        brim.closeSubpath();
        p.drawPath(brim);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(kCx, top - 1), 4, 3.5);
        break;
    }
    case Hair::Slick: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 1, kCy - 2);
        h.cubicTo(kCx - kRx - 2, top - 9, kCx + kRx + 2, top - 9, kCx + kRx + 1, kCy - 2);
        h.cubicTo(kCx + kRx - 3, top + 5, kCx - kRx + 3, top + 5, kCx - kRx - 1, kCy - 2);
        p.drawPath(h);
        // Darker comb lines run across the slicked top.
        p.setPen(QPen(c.darker(130), 0.9));
        for (int i = -2; i <= 2; ++i)
            p.drawLine(QPointF(kCx + i * 6 - 2, top - 2), QPointF(kCx + i * 6 + 4, top + 3));
        break;
    }
    case Hair::TiedBack: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 1, kCy);
        h.cubicTo(kCx - kRx - 2, top - 7, kCx + kRx + 2, top - 7, kCx + kRx + 1, kCy);
        h.cubicTo(kCx + kRx - 5, top + 6, kCx - kRx + 5, top + 6, kCx - kRx - 1, kCy);
        p.drawPath(h);
        break;
    }
    case Hair::Buzz: {
        QPainterPath h;
        h.moveTo(kCx - kRx, kCy - 3);
        h.cubicTo(kCx - kRx, top - 3, kCx + kRx, top - 3, kCx + kRx, kCy - 3);
        h.cubicTo(kCx + kRx - 4, top + 6, kCx - kRx + 4, top + 6, kCx - kRx, kCy - 3);
        // Alpha 220 lets the skin show faintly through the short hair.
        p.setBrush(QColor(c.red(), c.green(), c.blue(), 220));
        p.drawPath(h);
        break;
    }
    case Hair::Fringe: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 1.5, kCy + 1);
        h.cubicTo(kCx - kRx - 4, top - 8, kCx + kRx + 4, top - 8, kCx + kRx + 1.5, kCy + 1);
        // The inner edge dips to top + 13 at the centre, forming the fringe over the forehead.
        h.cubicTo(kCx + 12, top + 12, kCx + 4, top + 10, kCx, top + 13);
        h.cubicTo(kCx - 4, top + 9, kCx - 10, top + 14, kCx - kRx - 1.5, kCy + 1);
        p.drawPath(h);
        break;
    }
    case Hair::Beanie: {
        const QColor hat(0x2e, 0x6a, 0xb8);
        p.setBrush(
            VerticalGradient(QRectF(0, top - 10, 85, 24), hat.lighter(120), hat.darker(110)));
        QPainterPath crown;
        crown.moveTo(kCx - kRx - 2, kCy - 6);
        crown.cubicTo(kCx - kRx - 2, top - 12, kCx + kRx + 2, top - 12, kCx + kRx + 2, kCy - 6);
        crown.closeSubpath();
        p.drawPath(crown);
        p.setBrush(hat.darker(120));
        // The turned-up cuff across the forehead, then a white pompom on top, with ribs 5 apart
        // drawn over the cuff.
        p.drawRoundedRect(QRectF(kCx - kRx - 3, kCy - 10, 2 * kRx + 6, 7), 3, 3);
        p.setBrush(QColor(0xf0, 0xf0, 0xf0));
        p.drawEllipse(QPointF(kCx, top - 9), 5, 5);
        p.setPen(QPen(hat.lighter(140), 1));
        for (int i = -3; i <= 3; ++i)
            p.drawLine(QPointF(kCx + i * 5, kCy - 9), QPointF(kCx + i * 5, kCy - 4));
        break;
    }
    case Hair::LongStraight: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 3, kCy + 14);
        h.cubicTo(kCx - kRx - 5, top - 8, kCx + kRx + 5, top - 8, kCx + kRx + 3, kCy + 14);
        // The inner edge parts just right of centre and falls down both sides of the face.
        h.cubicTo(kCx + kRx - 3, kCy - 2, kCx + 10, top + 6, kCx + 2, top + 4);
        h.cubicTo(kCx - 6, top + 12, kCx - kRx + 2, kCy - 4, kCx - kRx - 3, kCy + 14);
        p.drawPath(h);
        break;
    }
    case Hair::Ponytail: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 1, kCy);
        h.cubicTo(kCx - kRx - 3, top - 7, kCx + kRx + 3, top - 7, kCx + kRx + 1, kCy);
        h.cubicTo(kCx + kRx - 4, top + 7, kCx - 2, top + 10, kCx - kRx - 1, kCy);
        p.drawPath(h);
        break;
    }
    case Hair::Bob: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 4, kCy + 12);
        h.cubicTo(kCx - kRx - 6, top - 8, kCx + kRx + 6, top - 8, kCx + kRx + 4, kCy + 12);
        // After the outer arch the path steps inward, runs up the face, across at top + 11, and
        // down again. The fill is therefore a helmet with a straight fringe and the face left
        // open.
        h.lineTo(kCx + kRx - 1, kCy + 12);
        h.lineTo(kCx + kRx - 1, top + 11);
        h.lineTo(kCx - kRx + 1, top + 11);
        h.lineTo(kCx - kRx + 1, kCy + 12);
        h.closeSubpath();
        p.drawPath(h);
        break;
    }
    case Hair::LongCurly:
    case Hair::Wavy: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 2, kCy + 6);
        h.cubicTo(kCx - kRx - 6, top - 8, kCx + kRx + 6, top - 8, kCx + kRx + 2, kCy + 6);
        h.cubicTo(kCx + kRx - 2, top + 10, kCx + 8, top + 8, kCx + 3, top + 6);
        h.cubicTo(kCx - 3, top + 12, kCx - kRx + 2, top + 10, kCx - kRx - 2, kCy + 6);
        p.drawPath(h);
        if (a.hair == Hair::LongCurly) {
            // Curls along the fall of the hair.
            p.setPen(QPen(c.lighter(135), 1.1, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            for (int i = 0; i < 4; ++i) {
                // Four rows of 240° arcs, 8 apart, hang just outside each side of the head.
                p.drawArc(QRectF(kCx - kRx - 8, kCy + 4 + i * 8, 6, 6), 60 * 16, 240 * 16);
                p.drawArc(QRectF(kCx + kRx + 2, kCy + 4 + i * 8, 6, 6), -120 * 16, 240 * 16);
            }
        }
        break;
    }
    case Hair::TwinBuns: {
        // The buns are drawn before the hair cap so the cap covers their lower halves. Red ties
        // are then drawn across them.
        p.drawEllipse(QPointF(kCx - 15, top + 1), 8, 8);
        p.drawEllipse(QPointF(kCx + 15, top + 1), 8, 8);
        QPainterPath h;
        h.moveTo(kCx - kRx - 1, kCy);
        h.cubicTo(kCx - kRx - 3, top - 6, kCx + kRx + 3, top - 6, kCx + kRx + 1, kCy);
        h.cubicTo(kCx + kRx - 4, top + 8, kCx + 6, top + 11, kCx, top + 10);
        h.cubicTo(kCx - 6, top + 11, kCx - kRx + 4, top + 8, kCx - kRx - 1, kCy);
        p.drawPath(h);
        p.setPen(QPen(QColor(0xd8, 0x20, 0x30), 2));
        p.drawLine(QPointF(kCx - 21, top + 5), QPointF(kCx - 11, top + 6));
        p.drawLine(QPointF(kCx + 21, top + 5), QPointF(kCx + 11, top + 6));
        break;
    }
    case Hair::Pixie: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 1, kCy - 1);
        h.cubicTo(kCx - kRx - 3, top - 9, kCx + kRx + 3, top - 9, kCx + kRx + 1, kCy - 1);
        // The inner edge sweeps to a point at top + 12 just left of centre, then steps back,
        // giving a side-swept fringe.
        h.cubicTo(kCx + kRx - 2, top + 8, kCx + 6, top + 5, kCx - 2, top + 12);
        h.lineTo(kCx - 8, top + 8);
        h.cubicTo(kCx - 12, top + 12, kCx - kRx + 1, top + 12, kCx - kRx - 1, kCy - 1);
        p.drawPath(h);
        break;
    }
    case Hair::Braids: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 1, kCy + 4);
        h.cubicTo(kCx - kRx - 3, top - 7, kCx + kRx + 3, top - 7, kCx + kRx + 1, kCy + 4);
        h.cubicTo(kCx + kRx - 3, top + 8, kCx + 1, top + 6, kCx, top + 4);
        h.cubicTo(kCx - 1, top + 6, kCx - kRx + 3, top + 8, kCx - kRx - 1, kCy + 4);
        p.drawPath(h);
        break;
    }
    case Hair::GreyBun: {
        // The bun on the crown comes first so the hair over the head covers its base.
        p.drawEllipse(QPointF(kCx, top - 4), 8.5, 6.5);
        QPainterPath h;
        h.moveTo(kCx - kRx - 1, kCy);
        h.cubicTo(kCx - kRx - 3, top - 6, kCx + kRx + 3, top - 6, kCx + kRx + 1, kCy);
        h.cubicTo(kCx + kRx - 3, top + 9, kCx + 4, top + 6, kCx, top + 6);
        h.cubicTo(kCx - 4, top + 6, kCx - kRx + 3, top + 9, kCx - kRx - 1, kCy);
        p.drawPath(h);
        break;
    }
    case Hair::SunHat: {
        QPainterPath h;
        h.moveTo(kCx - kRx - 2, kCy + 12);
        // The hair falls to kCy + 12 under the hat. The brim ellipse is 76 wide, almost the whole
        // box, with the crown and a blue band on top.
        h.cubicTo(kCx - kRx - 4, top, kCx + kRx + 4, top, kCx + kRx + 2, kCy + 12);
        h.cubicTo(kCx + kRx - 2, top + 14, kCx - kRx + 2, top + 14, kCx - kRx - 2, kCy + 12);
        p.drawPath(h);
        const QColor straw(0xf0, 0xd8, 0x90);
        p.setBrush(straw);
        p.drawEllipse(QPointF(kCx, kCy - 12), 38, 8.5);
        p.setBrush(
            VerticalGradient(QRectF(0, top - 12, 85, 16), straw.lighter(108), straw.darker(110)));
        QPainterPath crown;
        crown.moveTo(kCx - 17, kCy - 12);
        crown.cubicTo(kCx - 17, top - 14, kCx + 17, top - 14, kCx + 17, kCy - 12);
        crown.closeSubpath();
        p.drawPath(crown);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0x90, 0xd8));
        p.drawRect(QRectF(kCx - 17, kCy - 17, 34, 4));
        break;
    }
    }
    // Accessories on the hair.
    if (Has(a, Extra::Bow)) {
        p.setPen(Outline(0.8));
        p.setBrush(QColor(0xf0, 0x40, 0x78));
        QPainterPath bow;
        // The bow sits at the right of the crown as two triangles meeting at a round knot.
        const QPointF c(kCx + 13, top + 1);
        bow.moveTo(c);
        bow.lineTo(c + QPointF(-8, -5));
        bow.lineTo(c + QPointF(-8, 5));
        bow.closeSubpath();
        bow.moveTo(c);
        bow.lineTo(c + QPointF(8, -5));
        bow.lineTo(c + QPointF(8, 5));
        bow.closeSubpath();
        p.drawPath(bow);
        p.drawEllipse(c, 2.2, 2.2);
    }
    if (Has(a, Extra::Flower)) {
        // Five white petals sit 3.6 from a yellow centre, at the left of the crown.
        const QPointF c(kCx - 14, top + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xff, 0xff));
        for (int i = 0; i < 5; ++i) {
            const double ang = i * 2 * M_PI / 5;
            p.drawEllipse(c + QPointF(std::cos(ang) * 3.6, std::sin(ang) * 3.6), 2.9, 2.9);
        }
        p.setBrush(QColor(0xf8, 0xc0, 0x20));
        p.drawEllipse(c, 2.2, 2.2);
    }
    if (Has(a, Extra::Headband)) {
        p.setPen(Outline(0.6));
        p.setBrush(QColor(0xf0, 0x60, 0x60));
        QPainterPath band;
        // The headband is the strip between two arcs across the top of the head.
        band.moveTo(kCx - kRx - 1, kCy - 8);
        band.cubicTo(kCx - kRx, top - 4, kCx + kRx, top - 4, kCx + kRx + 1, kCy - 8);
        band.lineTo(kCx + kRx - 1, kCy - 5);
        band.cubicTo(kCx + kRx - 2, top, kCx - kRx + 2, top, kCx - kRx + 1, kCy - 5);
        band.closeSubpath();
        p.drawPath(band);
    }
    if (Has(a, Extra::Headphones)) {
        p.setPen(QPen(QColor(0x30, 0x30, 0x38), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The band is an arc from 15° to 165° over the head, with angles in sixteenths of a
        // degree, and red cups cover the ears.
        p.drawArc(QRectF(kCx - kRx - 3, top - 6, 2 * kRx + 6, 2 * kRy + 4), 15 * 16, 150 * 16);
        p.setPen(Outline(0.8));
        p.setBrush(QColor(0xe8, 0x40, 0x40));
        p.drawRoundedRect(QRectF(kCx - kRx - 5, kCy - 4, 7, 12), 3, 3);
        p.drawRoundedRect(QRectF(kCx + kRx - 2, kCy - 4, 7, 12), 3, 3);
    }
}

void PaintPersona(QPainter &p, const Persona &a)
{
    PaintBackHair(p, a);
    PaintBody(p, a);
    PaintEars(p, a);
    PaintFace(p, a);
    // Front hair comes last so hats, fringes and headphones lie over the brows and the tops of the
    // ears.
    PaintFrontHair(p, a);
}

} // namespace

QImage Avatar(int index)
{
    // index must be from 0 to 19, because std::array's [] does not check it.
    const Persona a = Personas()[std::size_t(index)];
    QImage img = Canvas(85, 90);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Background: a soft two-tone panel with a light spot behind the head.
    QRadialGradient bg(QPointF(kCx, kCy - 4), 60);
    bg.setColorAt(0, a.backTop);
    bg.setColorAt(1, a.backBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRect(QRectF(0, 0, 85, 90));
    // The bust a little larger than drawn, standing on the bottom edge.
    p.save();
    // Scales by 1.1 about the bottom centre (kCx, 90). The bottom edge stays in place and the bust
    // grows upward and outward. For example, the crown at y 19.5 moves to 90 - 1.1 × 70.5 = 12.45.
    p.translate(kCx, 90);
    p.scale(1.1, 1.1);
    p.translate(-kCx, -90);
    PaintPersona(p, a);
    p.restore();
    // A thin frame.
    p.setPen(QPen(QColor(0, 0, 0, 70), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the 1-wide line on pixel centres along the canvas edge.
    p.drawRect(QRectF(0.5, 0.5, 84, 89));
    return img;
}

void PaintBust(QPainter &p, const QRectF &box, bool woman)
{
    // Uses persona 10 (long straight hair) for a woman and persona 0 (side part) for a man. No
    // background or frame is drawn.
    const Persona a = woman ? Personas()[10] : Personas()[0];
    p.save();
    p.translate(box.topLeft());
    // Maps the 85 × 90 drawing space onto the box, stretching it when the box has another aspect
    // ratio.
    p.scale(box.width() / 85.0, box.height() / 90.0);
    PaintPersona(p, a);
    p.restore();
}

} // namespace art
