/*
 * Paints the table window's pictures with QPainter: the felt surface, the two wooden bars, the
 * frame skin, the program icon and the two title-bar buttons. The surface is computed pixel by
 * pixel in a 1024 x 768 design space, then overlaid with painted frames, an emblem and the suits.
 * The bars share one wood fill, grain and gold edge, with recessed wells and avatar slots at fixed
 * positions on top. The skin is a small atlas of flat strips to be cut and stretched, and both
 * buttons come from one painter that differs only in colour and glyph.
 */
#include "window_art.h"

#include "picture.h"
#include "style.h"
#include "suits.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRadialGradient>
#include <QRect>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// BarColour mixes these two and Skin fills with kBarTop, so changing them moves the bars, the skin
// and the reported colour together.
const QColor kBarTop(0x5c, 0x3c, 0x24), kBarBottom(0x2c, 0x1a, 0x0e);
const QColor kTitleTop(0x50, 0x34, 0x1e), kTitleBottom(0x2a, 0x1a, 0x0e);

// Fine grain of the wood: thin horizontal streaks of a fixed pattern.
void PaintGrain(QPainter &p, const QRectF &r, int seed)
{
    // Save and restore keep the caller's painter state; the clip keeps streaks that start near the
    // right edge inside r.
    p.save();
    p.setClipRect(r);
    // The seed is mixed into a fixed constant and stepped as a linear congruential generator, so a
    // given seed always draws the same streaks; each call returns bits 8 to 23 of the state.
    unsigned state = 0x9e3779b9u ^ unsigned(seed);
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) & 0xffffu;
    };
    // One streak per three rows, so a 96-row bar gets 32; row and column come by modulo inside r
    // (the max with 1 keeps the modulus nonzero), length is 40 to 239 and alpha 10 to 23, halved
    // for the light streaks.
    for (int i = 0; i < int(r.height() / 3); ++i) {
        const double y = r.top() + next() % unsigned(std::max(1.0, r.height()));
        const double x = r.left() + next() % unsigned(std::max(1.0, r.width()));
        const double len = 40 + next() % 200;
        const int a = 10 + int(next() % 14);
        p.setPen(QPen(next() % 2 ? QColor(0, 0, 0, a) : QColor(255, 220, 170, a / 2), 1));
        p.drawLine(QPointF(x, y + 0.5), QPointF(x + len, y + 0.5 + (next() % 3 - 1) * 0.5));
    }
    p.restore();
}

void PaintBar(QPainter &p, const QRectF &r, bool goldAtBottom)
{
    p.fillRect(r, VerticalGradient(r, kBarTop, kBarBottom));
    // The height is the seed, so bars of different heights get different grain, each the same on
    // every run.
    PaintGrain(p, r, int(r.height()));
    const double y = goldAtBottom ? r.bottom() - 2 : r.top();
    p.fillRect(QRectF(r.left(), y, r.width(), 2),
               VerticalGradient(QRectF(0, y, 1, 2), colour::kGold, colour::kGoldDark));
    // A dark row on the inner side of the gold: above it (y - 1) when the gold is at the bottom,
    // below it (y + 2) otherwise.
    p.fillRect(QRectF(r.left(), goldAtBottom ? y - 1 : y + 2, r.width(), 1), QColor(0, 0, 0, 90));
}

// A recessed panel of the bars.
void PaintWell(QPainter &p, const QRectF &r, double radius)
{
    // The light outline is drawn one pixel lower first and the dark panel over it, so the
    // highlight shows only along the lower edge and the panel reads as sunk in.
    p.setPen(QPen(QColor(255, 220, 160, 50), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.translated(0, 1), radius, radius);
    p.setPen(QPen(QColor(0x12, 0x0a, 0x04), 1));
    p.setBrush(VerticalGradient(r, QColor(0x1e, 0x12, 0x08, 200), QColor(0x3a, 0x26, 0x14, 160)));
    p.drawRoundedRect(r, radius, radius);
}

void PaintAvatarSlot(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(colour::kGoldDark, 1));
    p.setBrush(QColor(0x16, 0x0e, 0x06));
    p.drawRoundedRect(r, 3, 3);
}

} // namespace

QColor TitleBandColour()
{
    return Mix(kTitleTop, kTitleBottom, 0.5);
}
QColor BarColour()
{
    return Mix(kBarTop, kBarBottom, 0.5);
}

QImage TableSurface(Felt felt, QSize size)
{
    const QColor light = felt == Felt::Green ? colour::kFelt : colour::kBlueFelt;
    const QColor dark = felt == Felt::Green ? colour::kFeltDark : colour::kBlueFeltDark;
    // Light falls on the middle of the table, where the cards are played; a fine woven pattern
    // of threads runs across the cloth. Computed per pixel: it is the largest picture.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // Everything below works in 1024 x 768 design units: for 800 x 600, sx = sy = 1.28, so pixel
    // (400, 300) maps to (512, 384), next to the lit centre at (512, 380).
    const double sx = 1024.0 / size.width(), sy = 768.0 / size.height();
    const QColor centre = light.lighter(118);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double dx = x * sx - 512, dy = y * sy - 380;
            // t is the distance from the centre over 620: inside t = 0.55 (341 units) the colour
            // fades from the lightened centre to the felt colour, beyond it towards the dark
            // colour, held once t reaches 1; the corner (0, 0) is about 638 away, t near 1.03, so
            // fully dark.
            const double t = std::sqrt(dx * dx + dy * dy) / 620;
            QColor c = t < 0.55 ? Mix(centre, light, t / 0.55)
                                : Mix(light, dark, std::min(1.0, (t - 0.55) / 0.45));
            int r = c.red(), g = c.green(), b = c.blue();
            // Two integer weaves: every fourth diagonal moves each channel 7/255 of the way to
            // white, every sixth anti-diagonal removes 9/255 of it; a red of 100 becomes 100 + 155
            // * 7 / 255 = 104, and where both hit, 104 - 104 * 9 / 255 = 101, never leaving
            // 0..255.
            if ((x - y) % 4 == 0) {
                r += (255 - r) * 7 / 255;
                g += (255 - g) * 7 / 255;
                b += (255 - b) * 7 / 255;
            }
            if ((x + y) % 6 == 0) {
                r -= r * 9 / 255;
                g -= g * 9 / 255;
                b -= b * 9 / 255;
            }
            line[x] = qRgb(r, g, b);
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(1 / sx, 1 / sy);
    // An inlaid line around the playing area and the emblem in the middle.
    p.setPen(QPen(QColor(255, 236, 170, 46), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(150, 118, 724, 512), 120, 120);
    p.setPen(QPen(QColor(255, 236, 170, 22), 1));
    p.drawRoundedRect(QRectF(158, 126, 708, 496), 112, 112);
    const QPointF c(512, 374);
    p.setPen(QPen(QColor(255, 255, 255, 20), 2));
    p.drawEllipse(c, 92, 92);
    const QPainterPath word =
        CaptionPath(QStringLiteral("Morvask"), QRectF(c.x() - 80, c.y() - 22, 160, 44), 44);
    FillText(p, word, QColor(255, 255, 255, 20), 1.0);
    // The four suits in index order at 90 degree steps from straight up, 70 units out: Diamonds
    // above, Clubs right, Hearts below, Spades left, since screen y grows downwards.
    for (int i = 0; i < 4; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 2;
        const QPointF s(c.x() + 70 * std::cos(a), c.y() + 70 * std::sin(a));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 20));
        p.drawPath(SuitIn(Suit(i), QRectF(s.x() - 9, s.y() - 9, 18, 18)));
    }
    return img;
}

QImage TopBar()
{
    QImage img(1024, 96, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintBar(p, QRectF(0, 0, 1024, 96), true);
    // One panel for each of the three other players: avatar at 7, 350, 693 with labels after it.
    for (const double x : {7.0, 350.0, 693.0}) {
        // Half-pixel coordinates put the 1-pixel outlines on pixel centres; the wells start 3.5
        // left of each avatar and end at 333.5, 676.5 and 1019.5.
        PaintWell(p, QRectF(x - 3.5, 8.5, 330, 78), 6);
        PaintAvatarSlot(p, QRectF(x - 1.5, 13.5, 73, 65));
    }
    return img;
}

QImage BottomBar()
{
    QImage img(1024, 117, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintBar(p, QRectF(0, 0, 1024, 117), false);
    // The local player (avatar at 10, 17 on the bar), the message lines and the chat entry,
    // and the buttons under the location strip.
    PaintWell(p, QRectF(4.5, 9.5, 300, 103), 7);
    PaintAvatarSlot(p, QRectF(8.5, 15.5, 88, 93));
    PaintWell(p, QRectF(308.5, 42.5, 316, 71), 6);
    PaintWell(p, QRectF(640.5, 45.5, 290, 67), 6);
    return img;
}

QImage Skin()
{
    // Pieces: title band rows 0..19, borders columns 0..7 and 38..45, bottom rows 212..219.
    // The band's columns 8..15 and the borders' rows 20..211 are stretched, so they are uniform
    // in the stretched direction.
    QImage img(46, 220, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // Both gradient stops are kBarTop, so this is a flat base under every piece.
    p.fillRect(QRect(0, 0, 46, 220), VerticalGradient(QRectF(0, 0, 1, 220), kBarTop, kBarTop));
    p.fillRect(QRect(0, 0, 46, 20),
               VerticalGradient(QRectF(0, 0, 1, 20), kTitleTop.lighter(115), kTitleBottom));
    p.fillRect(QRect(0, 0, 46, 1), QColor(0x7a, 0x58, 0x3a));
    p.fillRect(QRect(0, 19, 46, 1), colour::kGoldDark);
    for (const int x : {0, 38}) {
        p.fillRect(QRect(x, 20, 8, 192), QColor(0x3c, 0x26, 0x14));
        p.fillRect(QRect(x == 0 ? 7 : 38, 20, 1, 192), colour::kGoldDark);
        p.fillRect(QRect(x == 0 ? 0 : 45, 0, 1, 220), QColor(0x1a, 0x10, 0x08));
    }
    // Painted after the borders, so the bottom piece covers their outer dark columns in rows
    // 212..219.
    p.fillRect(QRect(0, 212, 46, 8), QColor(0x3c, 0x26, 0x14));
    p.fillRect(QRect(0, 212, 46, 1), colour::kGoldDark);
    p.fillRect(QRect(0, 219, 46, 1), QColor(0x1a, 0x10, 0x08));
    // The unused middle shows the table, so the skin reads as a small window.
    p.fillRect(QRect(8, 20, 30, 192), colour::kFelt);
    p.fillRect(QRect(7, 212, 1, 1), colour::kGoldDark);
    p.fillRect(QRect(38, 212, 1, 1), colour::kGoldDark);
    return img;
}

QImage ProgramIcon()
{
    QImage img = Canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, 31, 31);
    p.setPen(QPen(colour::kGoldDark, 1));
    QRadialGradient g(QPointF(16, 14), 22);
    g.setColorAt(0, colour::kFelt.lighter(125));
    g.setColorAt(1, colour::kFeltDark);
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
    // Two fanned cards: a heart and a spade.
    for (int i = 0; i < 2; ++i) {
        p.save();
        // The card rect spans y = -20..1 around the translated point, so each card pivots near its
        // bottom centre and the -20 and 14 degree turns fan them apart.
        p.translate(i == 0 ? 13 : 19, 27);
        p.rotate(i == 0 ? -20 : 14);
        const QRectF card(-8, -20, 16, 21);
        p.setPen(QPen(QColor(0x50, 0x50, 0x58), 0.8));
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 2, 2);
        p.setPen(Qt::NoPen);
        const Suit s = i == 0 ? Suit::Hearts : Suit::Spades;
        p.setBrush(SuitColour(s));
        p.drawPath(SuitIn(s, QRectF(-5.5, -16, 11, 11)));
        p.restore();
    }
    return img;
}

namespace {

QImage ChromeButton(Look look, bool close)
{
    QImage img = Canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Look::Disabled stands for pressed: a darker fill and the glyph moved 0.8 pixels right and
    // down.
    const bool pressed = look == Look::Disabled;
    const QRectF r(0.5, 0.5, 15, 15);
    QColor fill, glyph;
    // Normal is a faint translucent face with a light glyph for both buttons; every other look
    // colours the face, red for close and gold for minimise.
    if (look == Look::Normal) {
        fill = QColor(255, 255, 255, 28);
        glyph = QColor(0xf0, 0xe0, 0xc8);
    } else if (close) {
        fill = pressed ? QColor(0x9a, 0x18, 0x14) : QColor(0xe0, 0x3c, 0x30);
        glyph = Qt::white;
    } else {
        fill = pressed ? QColor(0xb8, 0x80, 0x1c) : QColor(0xf2, 0xc2, 0x4e);
        glyph = QColor(0x3a, 0x20, 0x08);
    }
    p.setPen(QPen(look == Look::Normal ? QColor(255, 240, 210, 70) : fill.darker(140), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 3.5, 3.5);
    const double o = pressed ? 0.8 : 0.0;
    p.setPen(QPen(glyph, 1.8, Qt::SolidLine, Qt::RoundCap));
    if (close) {
        p.drawLine(QPointF(5 + o, 5 + o), QPointF(11 + o, 11 + o));
        p.drawLine(QPointF(11 + o, 5 + o), QPointF(5 + o, 11 + o));
    } else {
        p.drawLine(QPointF(4.5 + o, 11 + o), QPointF(11.5 + o, 11 + o));
    }
    return img;
}

} // namespace

QImage CloseButton(Look look)
{
    return ChromeButton(look, true);
}
QImage MinimiseButton(Look look)
{
    return ChromeButton(look, false);
}

} // namespace art
