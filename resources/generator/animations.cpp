/*
 * Draws the table's animations frame by frame with QPainter: a looping turn clock and alarm light,
 * and two bomb explosions that play once. Small shape helpers (Polar, StarPath, RaggedBurst) build
 * paths. Painters for the bomb body, fireball, debris, smoke and multiplier caption combine those
 * paths on each frame. The public functions push each frame with its delay into a Picture. The
 * random shapes come from generators seeded by fixed numbers inside each painter, so every run
 * draws the same pictures.
 */
#include "animations.h"

#include "style.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace art {
namespace {

// Returns the point at distance r from c along an angle in radians. Because y grows downward,
// angles turn clockwise, and -π/2 points straight up.
QPointF Polar(const QPointF &c, double r, double angle)
{
    return {c.x() + r * std::cos(angle), c.y() + r * std::sin(angle)};
}

// Builds a star whose tips lie at radius outer and whose notches lie at radius inner. It has
// 2·points vertices spaced π/points apart. The first vertex is a tip straight up, turned by
// rotation. For 8 points the vertices are 22.5° apart.
QPainterPath StarPath(const QPointF &c, double outer, double inner, int points, double rotation)
{
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        const double a = rotation - M_PI / 2 + i * M_PI / points;
        const QPointF q = Polar(c, i % 2 == 0 ? outer : inner, a);
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

// A burst with uneven points, the same for the same seed.
QPainterPath RaggedBurst(const QPointF &c, double r, int points, unsigned seed)
{
    QPainterPath p;
    // Mixes the seed once. Each next() then steps the generator and scales bits 16-30 to a value
    // from 0 to 1, so the same seed always gives the same burst.
    unsigned s = seed * 2654435761u + 12345u;
    auto next = [&s] {
        s = s * 1103515245u + 12345u;
        return double((s >> 16) & 0x7fff) / 32767.0;
    };
    for (int i = 0; i < points * 2; ++i) {
        // Each vertex angle is moved by at most ±0.125 rad. Tips land at 0.85-1.0 r and notches at
        // 0.55-0.67 r.
        const double a = -M_PI / 2 + i * M_PI / points + (next() - 0.5) * 0.25;
        const double k = i % 2 == 0 ? 0.85 + 0.15 * next() : 0.55 + 0.12 * next();
        const QPointF q = Polar(c, r * k, a);
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

Frame MakeFrame(QImage image, int delayCs)
{
    return Frame{std::move(image), delayCs};
}

// ---- turn clock ---------------------------------------------------------------------------

QImage ClockFrame(int frame, int frames)
{
    QImage img = Canvas(62, 58);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The face's middle lies under the countdown digits, which the table puts 26 pixels right
    // of and below the clock's corner.
    const QPointF c(38, 37.5);
    const double r = 19.5;
    // Even and odd frames take opposite signs. The bells tilt apart by 28° and rock by 0.6 of the
    // swing in opposite senses. The hammer turns 2.2 times the swing, which is 26.4° either side
    // of straight up.
    const double swing = (frame % 2 == 0 ? 1 : -1) * 12.0;
    // Bells on top, rocking in turn, and the hammer between them.
    for (int s : {-1, 1}) {
        p.save();
        p.translate(c.x() + s * 13, c.y() - 22);
        p.rotate(s * 28 + (s < 0 ? swing : -swing) * 0.6);
        QPainterPath bell;
        bell.moveTo(-8, 3.5);
        bell.cubicTo(-8, -7, 8, -7, 8, 3.5);
        bell.closeSubpath();
        p.setPen(QPen(QColor(0x6a, 0x3a, 0x00), 1));
        p.setBrush(VerticalGradient(QRectF(-8, -6, 16, 10), QColor(0xff, 0xe6, 0x78),
                                    QColor(0xd8, 0x90, 0x18)));
        p.drawPath(bell);
        p.restore();
    }
    p.setPen(QPen(QColor(0x50, 0x30, 0x10), 1.6, Qt::SolidLine, Qt::RoundCap));
    // The hammer pivots one pixel above the top of the ring, between the bells.
    const QPointF pivot(c.x(), c.y() - r - 1);
    p.drawLine(pivot, Polar(pivot, 7, -M_PI / 2 + swing * M_PI / 180 * 2.2));
    // The case: a red ring with a gloss, and a dark face that shows bright digits well.
    QRadialGradient ring(c - QPointF(6, 6), r * 1.6);
    // The gradient's origin sits up and left of the middle, so the bright stop gives the ring a
    // light from the upper left.
    ring.setColorAt(0, QColor(0xff, 0x70, 0x50));
    ring.setColorAt(1, QColor(0xb0, 0x10, 0x10));
    p.setPen(QPen(QColor(0x5a, 0x04, 0x04), 1));
    p.setBrush(ring);
    p.drawEllipse(c, r, r);
    QRadialGradient face(c - QPointF(0, 5), r);
    face.setColorAt(0, QColor(0x2c, 0x36, 0x48));
    face.setColorAt(1, QColor(0x10, 0x16, 0x22));
    p.setPen(QPen(QColor(0x40, 0x08, 0x08), 1));
    p.setBrush(face);
    // The face is inset 4 from the ring, which leaves a band where the rim dots sit at r - 2.
    p.drawEllipse(c, r - 4, r - 4);
    // Around the rim a light runs once a second; the middle stays empty for the digits.
    for (int i = 0; i < frames; ++i) {
        const double a = -M_PI / 2 + i * 2 * M_PI / frames;
        // Dot i is lit on frame i and stays amber for one frame after that. For example, with 8
        // frames at frame 3, dot 3 has age 0, dot 2 has age 1, and the rest are grey. Adding
        // frames before the modulo keeps the age from going negative. Dots start at the top and
        // run clockwise.
        const int age = (frame - i + frames) % frames; // 0: lit now
        QColor dot = age == 0   ? QColor(0xff, 0xf6, 0xa0)
                     : age == 1 ? QColor(0xff, 0xc0, 0x40)
                                : QColor(0x7a, 0x84, 0x96);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(Polar(c, r - 2, a), age == 0 ? 2.0 : 1.4, age == 0 ? 2.0 : 1.4);
    }
    // Gloss on the ring.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, so this draws a 50° arc starting at 110°, over
    // the ring's upper left.
    p.drawArc(QRectF(c.x() - r + 1.5, c.y() - r + 1.5, 2 * r - 3, 2 * r - 3), 110 * 16, 50 * 16);
    return img;
}

// ---- alarm light --------------------------------------------------------------------------

QImage AlarmFrame(int frame, int frames)
{
    QImage img = Canvas(42, 47);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Over the 8 frames the phase runs from 0 to 7/8 and never reaches a full turn.
    const double phase = double(frame) / frames; // the lamp inside turns once per loop
    const double sweep = std::sin(phase * 2 * M_PI);
    // cos > 0.3 holds within about 72.5° of phase 0. So of the 8 frames, only frames 0, 1 and 7
    // show rays.
    const bool facing = std::cos(phase * 2 * M_PI) > 0.3; // the beam points at the viewer
    // Rays while the beam faces the viewer.
    if (facing) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xe8, 0x40));
        // Draws seven rays 30° apart from -π to 0, which covers the upper half. Each ray runs from
        // radius 15 to 21 around an origin that slides sideways by up to 6 with the sweep.
        for (int i = 0; i < 7; ++i) {
            const double a = -M_PI + i * M_PI / 6;
            QPainterPath ray;
            const QPointF o(21 + sweep * 6, 24);
            ray.moveTo(Polar(o, 15, a - 0.08));
            ray.lineTo(Polar(o, 21, a - 0.13));
            ray.lineTo(Polar(o, 21, a + 0.13));
            ray.lineTo(Polar(o, 15, a + 0.08));
            ray.closeSubpath();
            p.drawPath(ray);
        }
    }
    // Base.
    const QRectF base(7, 36, 28, 10);
    p.setPen(QPen(QColor(0x20, 0x20, 0x24), 1));
    p.setBrush(VerticalGradient(base, QColor(0x8a, 0x90, 0x9a), QColor(0x3a, 0x3e, 0x46)));
    p.drawRoundedRect(base, 2.5, 2.5);
    // Dome.
    QPainterPath dome;
    dome.moveTo(9, 37);
    dome.lineTo(9, 24);
    dome.cubicTo(9, 9, 33, 9, 33, 24);
    dome.lineTo(33, 37);
    dome.closeSubpath();
    QLinearGradient g(9, 0, 33, 0);
    // hx moves between 0.08 and 0.92 across the dome. The clamps keep every stop inside 0 to 1.
    // For example, hx 0.08 gives stops at 0.01, 0.08 and 0.33.
    const double hx = 0.5 + 0.42 * sweep; // where the lamp shines through
    g.setColorAt(0, QColor(0xa0, 0x08, 0x08));
    g.setColorAt(std::clamp(hx - 0.25, 0.01, 0.98), QColor(0xd8, 0x18, 0x10));
    g.setColorAt(std::clamp(hx, 0.02, 0.98),
                 facing ? QColor(0xff, 0xe0, 0x80) : QColor(0xff, 0x70, 0x40));
    g.setColorAt(std::clamp(hx + 0.25, 0.03, 0.99), QColor(0xd8, 0x18, 0x10));
    g.setColorAt(1, QColor(0xa0, 0x08, 0x08));
    p.setPen(QPen(QColor(0x50, 0x00, 0x00), 1));
    p.setBrush(g);
    p.drawPath(dome);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.5, Qt::SolidLine, Qt::RoundCap));
    // A fixed white highlight on the dome's left side, which does not move with the lamp.
    p.drawLine(QPointF(13, 30), QPointF(13, 22));
    // Rim between dome and base.
    p.setPen(QPen(QColor(0x30, 0x30, 0x34), 1));
    p.setBrush(QColor(0xc8, 0xcc, 0xd4));
    p.drawRoundedRect(QRectF(6, 34, 30, 4), 1.5, 1.5);
    return img;
}

// ---- bombs --------------------------------------------------------------------------------

// The bomb at `c` with radius `r`; `burn` 0..1 how far the fuse has burnt down.
void PaintBombBody(QPainter &p, const QPointF &c, double r, double burn, int sparkPhase)
{
    // Every size scales with u, so r 26 is the unit size. Bomb passes 26 to 27.8, and BigBomb
    // passes 80, about three times as large.
    const double u = r / 26.0;
    // Fuse: a curve from the cap out to the upper right, shortened as it burns.
    const QPointF cap = Polar(c, r * 0.92, -M_PI / 4);
    const QPointF c1 = cap + QPointF(10 * u, -10 * u), c2 = cap + QPointF(10 * u, -26 * u),
                  end = cap + QPointF(24 * u, -30 * u);
    QPainterPath fuse;
    fuse.moveTo(cap);
    fuse.cubicTo(c1, c2, end);
    // With burn 0 the whole fuse shows. With burn 1 only its first 30% shows, and the spark sits
    // where the fuse is cut.
    const double keep = 1.0 - 0.7 * burn;
    const QPointF tip = fuse.pointAtPercent(keep);
    QPainterPath shown;
    shown.moveTo(cap);
    // pointAtPercent samples the curve at 20 points up to keep. The shortened fuse is drawn as
    // that polyline.
    for (int i = 1; i <= 20; ++i)
        shown.lineTo(fuse.pointAtPercent(keep * i / 20.0));
    p.setPen(QPen(QColor(0x8a, 0x6a, 0x40), 3.2 * u, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shown);
    // Body.
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.4), r * 1.3);
    g.setColorAt(0, QColor(0x6a, 0x70, 0x80));
    g.setColorAt(0.45, QColor(0x26, 0x2a, 0x34));
    g.setColorAt(1, QColor(0x08, 0x08, 0x0c));
    p.setPen(QPen(QColor(0, 0, 0), 1.2 * u));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(c - QPointF(r * 0.42, r * 0.45), r * 0.2, r * 0.13);
    // Cap.
    p.save();
    p.translate(cap);
    p.rotate(45);
    p.setPen(QPen(QColor(0x10, 0x10, 0x14), 1 * u));
    p.setBrush(VerticalGradient(QRectF(-7 * u, -4 * u, 14 * u, 8 * u), QColor(0x8a, 0x90, 0x9c),
                                QColor(0x30, 0x34, 0x3c)));
    p.drawRoundedRect(QRectF(-7 * u, -4.5 * u, 14 * u, 8 * u), 2 * u, 2 * u);
    p.restore();
    // Spark.
    const double s = (sparkPhase % 2 == 0 ? 9.0 : 6.5) * u;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x90, 0x10));
    p.drawPath(StarPath(tip, s, s * 0.4, 8, sparkPhase * 0.4));
    p.setBrush(QColor(0xff, 0xf4, 0x90));
    p.drawPath(StarPath(tip, s * 0.55, s * 0.25, 6, sparkPhase * 0.7 + 0.3));
}

void PaintFireball(QPainter &p, const QPointF &c, double r, int seed)
{
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(0xff, 0xff, 0xe8));
    g.setColorAt(0.3, QColor(0xff, 0xec, 0x60));
    g.setColorAt(0.65, QColor(0xff, 0x98, 0x18));
    g.setColorAt(1, QColor(0xe0, 0x30, 0x0c));
    // The outline width grows with the radius but is never less than 1.
    p.setPen(QPen(QColor(0xa0, 0x18, 0x04), std::max(1.0, r / 40)));
    p.setBrush(g);
    p.drawPath(RaggedBurst(c, r, 12, unsigned(seed)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0xd0));
    // The inner core uses seed + 7, so its points fall differently from the outer burst.
    p.drawPath(RaggedBurst(c, r * 0.45, 9, unsigned(seed + 7)));
}

void PaintDebris(QPainter &p, const QPointF &c, double reach, double size, int count, unsigned seed)
{
    unsigned s = seed * 747796405u + 2891336453u;
    auto next = [&s] {
        s = s * 1103515245u + 12345u;
        return double((s >> 16) & 0x7fff) / 32767.0;
    };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double a = next() * 2 * M_PI;
        // Pieces land 0.75 to 1.0 of reach from the centre at random angles. Each 4-point star is
        // turned to its own angle.
        const double d = reach * (0.75 + 0.25 * next());
        const QPointF q = Polar(c, d, a);
        // Every third piece is dark; the rest are orange.
        p.setBrush(i % 3 == 0 ? QColor(0x30, 0x30, 0x34) : QColor(0xff, 0xb0, 0x30));
        p.drawPath(StarPath(q, size * (0.6 + 0.5 * next()), size * 0.3, 4, a));
    }
}

void PaintSmoke(QPainter &p, const QPointF &c, double r, double fade, unsigned seed)
{
    unsigned s = seed * 2246822519u + 3266489917u;
    auto next = [&s] {
        s = s * 1103515245u + 12345u;
        return double((s >> 16) & 0x7fff) / 32767.0;
    };
    // The same seed gives the same puffs in every frame. Frames that differ only in fade therefore
    // show one cloud that rises by up to 0.15 r while its puffs shrink from 0.42 r to 0.20 r, each
    // scaled by 0.8 to 1.2.
    const int puffs = 9;
    for (int i = 0; i < puffs; ++i) {
        const double a = i * 2 * M_PI / puffs + next() * 0.5;
        const QPointF q = Polar(c, r * (0.35 + 0.3 * next()), a) + QPointF(0, -r * 0.15 * fade);
        const double pr = r * (0.42 - 0.22 * fade) * (0.8 + 0.4 * next());
        // Greys range from 0x90 to 0xd0, with blue raised by 6 for a cool tint.
        const int grey = 0x90 + int(0x40 * next());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(grey, grey, grey + 6));
        p.drawEllipse(q, pr, pr);
    }
}

void PaintMultiplier(QPainter &p, const QString &text, const QRectF &box)
{
    const QPainterPath t = CaptionPath(text, box, box.height() * 1.3);
    // The same caption path is filled twice. The first pass is dark red with 0.16 of the box
    // height as the last argument. The second is a white-to-yellow gradient with 0.02.
    FillText(p, t, QColor(0x7a, 0x10, 0x00), box.height() * 0.16);
    FillText(p, t,
             VerticalGradient(t.boundingRect(), QColor(0xff, 0xff, 0xff), QColor(0xff, 0xe0, 0x60)),
             box.height() * 0.02);
}

// Eight frames of drawFrame(i, 8), shown delayCs each, looping for ever.
Picture EndlessLoop(QImage (*drawFrame)(int, int), int delayCs)
{
    Picture pic;
    const int frames = 8;
    for (int i = 0; i < frames; ++i)
        pic.frames.push_back(MakeFrame(drawFrame(i, frames), delayCs));
    // The loop count is 0 here and 1 for the bombs; the header describes these as looping forever
    // and playing once.
    pic.loopCount = 0;
    pic.edge = Edge::Matte;
    return pic;
}

} // namespace

Picture TurnClock()
{
    // 8 frames of 12 give 96 for each trip of the light around the rim. The alarm's 8 frames of 8
    // give 64.
    return EndlessLoop(ClockFrame, 12);
}

Picture AlarmLight()
{
    return EndlessLoop(AlarmFrame, 8);
}

Picture Bomb()
{
    Picture pic;
    const QPointF c(48, 56);
    for (int i = 0; i < 4; ++i) {
        QImage img = Canvas(100, 100);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Four fuse frames burn at 0, 1/3, 2/3 and 1. The bomb grows 0.6 per frame and rises one
        // pixel on odd frames so that it jitters.
        PaintBombBody(p, c + QPointF(0, i % 2 == 0 ? 0 : -1), 26 + i * 0.6, i / 3.0, i);
        pic.frames.push_back(MakeFrame(img, 8));
    }
    {
        QImage img = Canvas(100, 100);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xf8, 0xc0));
        // The flash frame shows a 12-point star with a white core for 5, the shortest delay in the
        // sequence.
        p.drawPath(StarPath(c, 47, 22, 12, 0.1));
        p.setBrush(Qt::white);
        p.drawEllipse(c, 20, 20);
        pic.frames.push_back(MakeFrame(img, 5));
    }
    // The fireball grows to 48 and eases back to 47. From the second frame on, debris appears with
    // reach r + 4 capped at 48, which gives 44, then 48, 48 and 48.
    const std::array<double, 5> radii{30, 40, 46, 48, 47};
    for (int i = 0; i < 5; ++i) {
        QImage img = Canvas(100, 100);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        PaintFireball(p, QPointF(50, 52), radii[std::size_t(i)], i);
        if (i >= 1)
            PaintDebris(p, QPointF(50, 52), std::min(48.0, radii[std::size_t(i)] + 4), 3.5, 10,
                        unsigned(i));
        if (i >= 1)
            PaintMultiplier(p, QStringLiteral("×2"), QRectF(26, 38, 48, 28));
        pic.frames.push_back(MakeFrame(img, 8));
    }
    for (int i = 0; i < 3; ++i) {
        QImage img = Canvas(100, 100);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Smoke fades at 0, 0.5 and 1 with fixed seed 3, so the same cloud rises and thins.
        PaintSmoke(p, QPointF(50, 54), 44, i / 2.0, 3);
        pic.frames.push_back(MakeFrame(img, 9));
    }
    // Plays once, like BigBomb.
    pic.loopCount = 1;
    pic.edge = Edge::Matte;
    return pic;
}

Picture BigBomb()
{
    Picture pic;
    const QPointF centre(250, 250);
    // The bomb drops in, its fuse fizzing.
    for (int i = 0; i < 4; ++i) {
        QImage img = Canvas(500, 461);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The bomb drops 45 per frame, so its centre goes from y 110 to 245. Three streaks trail
        // above it, and the middle streak is 30 longer.
        const QPointF c(240, 110 + i * 45.0);
        p.setPen(QPen(QColor(0xe8, 0xf0, 0xff), 3, Qt::SolidLine, Qt::RoundCap));
        for (int k = -1; k <= 1; ++k)
            p.drawLine(c + QPointF(k * 40, -110), c + QPointF(k * 40, -150 - 30 * (k == 0)));
        PaintBombBody(p, c, 80, i / 3.0, i);
        pic.frames.push_back(MakeFrame(img, 7));
    }
    {
        QImage img = Canvas(500, 461);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xf4, 0xb0));
        p.drawPath(StarPath(centre, 230, 90, 16, 0.05));
        p.setBrush(Qt::white);
        p.drawEllipse(centre, 95, 95);
        pic.frames.push_back(MakeFrame(img, 5));
    }
    // Six fireball radii: the fireball swells to 226 and then eases back to 222.
    const std::array<double, 6> radii{120, 165, 200, 220, 226, 222};
    for (int i = 0; i < 6; ++i) {
        QImage img = Canvas(500, 461);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = radii[std::size_t(i)];
        // Shock ring.
        p.setPen(QPen(QColor(0xff, 0xf0, 0xc0), 6 - i * 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, std::min(238.0, r * 1.05 + 10), std::min(220.0, r + 8));
        // Rays behind the fireball.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xd0, 0x40));
        // Rays behind the fireball are capped at 228, while the fireball itself uses 0.82 of r.
        p.drawPath(StarPath(centre, std::min(228.0, r * 1.02), r * 0.55, 14, i * 0.09));
        PaintFireball(p, centre, r * 0.82, 20 + i);
        // Debris appears from the second frame on, with seeds 41 to 45, one per frame.
        if (i >= 1)
            PaintDebris(p, centre, std::min(215.0, r * 0.95), 12, 18, unsigned(40 + i));
        if (i >= 1)
            PaintMultiplier(p, QStringLiteral("×4"), QRectF(150, 190, 200, 110));
        pic.frames.push_back(MakeFrame(img, 9));
    }
    for (int i = 0; i < 3; ++i) {
        QImage img = Canvas(500, 461);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        PaintSmoke(p, centre, 200, i / 2.0, 11);
        // The ×4 caption stays only on the first smoke frame.
        if (i == 0)
            PaintMultiplier(p, QStringLiteral("×4"), QRectF(170, 200, 160, 88));
        pic.frames.push_back(MakeFrame(img, 10));
    }
    pic.loopCount = 1;
    pic.edge = Edge::Matte;
    return pic;
}

} // namespace art
