/*
 * Paints playing-card faces at two sizes, the special faces and the card back. LayoutFor fixes
 * every box on a face for a given size. CardFace paints the blank and the index, then court art,
 * an ace or pips depending on the rank. Ranks 11..13 are courts, 14 is the ace and 15 is the two;
 * lower ranks print as their number. BothWays draws each mirrored element twice, the second time
 * turned half round, so only the upper half has to be coded, and court and special art scales by a
 * unit u taken from the court panel's width.
 */
#include "cards.h"

#include "picture.h"
#include "style.h"

#include <QColor>
#include <QLatin1String>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace art {
namespace {

// Where things sit on a face. In a fanned hand only a strip about a fifth of the card's width
// shows, so the index (rank over suit) keeps inside that strip.
struct Layout
{
    // Card width, height and corner radius in pixels: Large is 92 x 122 and the other size 72 x
    // 95.
    double w, h, radius;
    QRectF rank;       // rank box at the top left
    QRectF suit;       // suit box under it
    QRectF pips;       // centres of the pips lie in here
    double pip;        // pip size
    double embolden;   // extra weight of the rank outline
    double aceSize;    // the single pip of an ace
    QRectF courtPanel; // the framed middle of J, Q, K and the specials
};

// Any size other than Large gets the small layout.
Layout LayoutFor(CardSize size)
{
    if (size == CardSize::Large)
        return {92,
                122,
                6,
                QRectF(2.2, 5, 14.6, 24),
                QRectF(3.2, 32, 13, 13),
                QRectF(31.5, 19, 29, 84),
                17,
                1.1,
                40,
                QRectF(21.5, 7.5, 49, 107)};
    return {72,
            95,
            5,
            QRectF(1.6, 3.8, 11.6, 19.5),
            QRectF(2.4, 25.5, 10.5, 10.5),
            QRectF(25, 15, 22, 65),
            13,
            0.9,
            31,
            QRectF(16.5, 6, 39, 83)};
}

// The two ranks above the king's 13 are the ace and the two, so 15 reads "2".
QString RankText(int rank)
{
    switch (rank) {
    case 11:
        return QStringLiteral("J");
    case 12:
        return QStringLiteral("Q");
    case 13:
        return QStringLiteral("K");
    case 14:
        return QStringLiteral("A");
    case 15:
        return QStringLiteral("2");
    default:
        return QString::number(rank);
    }
}

// The rank outline filling the height of `box`; a wide rank ("10") is narrowed, not shrunk.
QPainterPath RankPath(const QString &text, const QRectF &box)
{
    // Outlines are built at pixel size 100 and scaled into the box below.
    QPainterPath path = TextPath(text, 100);
    if (text == QLatin1String("10")) {
        // Pull the two digits together so that "10" is as narrow as it can be read.
        QPainterPath one = TextPath(QStringLiteral("1"), 100);
        QPainterPath zero = TextPath(QStringLiteral("0"), 100);
        const QRectF a = one.boundingRect(), b = zero.boundingRect();
        // The one is moved to start at x 0, and the zero to start 4 units (at size 100) after the
        // one's ink ends.
        one.translate(-a.left(), 0);
        zero.translate(a.width() + 4 - b.left(), 0);
        path = one.united(zero);
    }
    const QRectF ink = path.boundingRect();
    // The height always fills the box. The width uses the same scale unless that would make the
    // outline wider than the box, in which case only x is squeezed. A rank twice too wide at full
    // height is drawn at half width.
    const double sy = box.height() / ink.height();
    const double sx = std::min(sy, box.width() / ink.width());
    QTransform t;
    // Read bottom up: the ink's centre moves to the origin, is scaled, then moves to the box's
    // centre, so the outline ends up centred in the box.
    t.translate(box.center().x(), box.center().y());
    t.scale(sx, sy);
    t.translate(-ink.center().x(), -ink.center().y());
    return t.map(path);
}

// The half-pixel inset keeps the 1 px edge on pixel centres within the w x h picture.
QPainterPath RoundedCard(double w, double h, double radius)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
    return p;
}

void PaintBlank(QPainter &p, const Layout &l)
{
    const QPainterPath card = RoundedCard(l.w, l.h, l.radius);
    p.setPen(QPen(colour::kCardEdge, 1));
    QLinearGradient g(0, 0, 0, l.h);
    g.setColorAt(0, QColor(0xff, 0xff, 0xff));
    g.setColorAt(1, QColor(0xf4, 0xf4, 0xf0));
    p.setBrush(g);
    p.drawPath(card);
}

// Draws `draw` once upright and once turned half round about the card's centre.
template<typename F> void BothWays(QPainter &p, const Layout &l, F draw)
{
    // The second call maps (x, y) to (w − x, h − y), so the large rank box's corner at (2.2, 5)
    // lands at (89.8, 117). save and restore keep the turn from reaching later drawing.
    draw();
    p.save();
    p.translate(l.w, l.h);
    p.rotate(180);
    draw();
    p.restore();
}

void PaintIndex(QPainter &p, const Layout &l, Suit suit, int rank)
{
    const QColor c = SuitColour(suit);
    // Rank and suit are drawn in both corners. The pen is cleared after FillText, so the suit has
    // no outline.
    BothWays(p, l, [&] {
        FillText(p, RankPath(RankText(rank), l.rank), c, l.embolden);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(SuitIn(suit, l.suit));
    });
}

// A pip's place, as fractions of the pips box.
struct PipSpot
{
    double col; // 0 left, 0.5 middle, 1 right
    double row; // 0 top .. 1 bottom
};

// Spots for counts 2 to 10; the nine and ten use rows at thirds and sixths. Any other count
// returns no spots, so no pips are drawn.
std::vector<PipSpot> PipSpots(int count)
{
    switch (count) {
    case 2:
        return {{0.5, 0}, {0.5, 1}};
    case 3:
        return {{0.5, 0}, {0.5, 0.5}, {0.5, 1}};
    case 4:
        return {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    case 5:
        return {{0, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {1, 1}};
    case 6:
        return {{0, 0}, {1, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}};
    case 7:
        return {{0, 0}, {1, 0}, {0.5, 0.25}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}};
    case 8:
        return {{0, 0}, {1, 0}, {0.5, 0.25}, {0, 0.5}, {1, 0.5}, {0.5, 0.75}, {0, 1}, {1, 1}};
    case 9:
        return {{0, 0},       {1, 0},       {0, 1.0 / 3}, {1, 1.0 / 3}, {0.5, 0.5},
                {0, 2.0 / 3}, {1, 2.0 / 3}, {0, 1},       {1, 1}};
    case 10:
        return {{0, 0},       {1, 0},       {0.5, 1.0 / 6}, {0, 1.0 / 3}, {1, 1.0 / 3},
                {0, 2.0 / 3}, {1, 2.0 / 3}, {0.5, 5.0 / 6}, {0, 1},       {1, 1}};
    default:
        return {};
    }
}

void PaintPips(QPainter &p, const Layout &l, Suit suit, int count)
{
    p.setPen(Qt::NoPen);
    p.setBrush(SuitColour(suit));
    for (const PipSpot &s : PipSpots(count)) {
        // For the large nine, spot {1, 1/3} centres at (60.5, 47), and its pip box is (52, 38.5,
        // 17, 17).
        const QPointF c(l.pips.left() + s.col * l.pips.width(),
                        l.pips.top() + s.row * l.pips.height());
        const QRectF box(c.x() - l.pip / 2, c.y() - l.pip / 2, l.pip, l.pip);
        // SuitIn gets true for pips below the middle row and false for the rest.
        p.drawPath(SuitIn(suit, box, s.row > 0.5));
    }
}

void PaintAce(QPainter &p, const Layout &l, Suit suit)
{
    // On the large card the ace's suit fills a 40 px box centred at (46, 61), on a pale disc of
    // radius 28 (0.7 of that size).
    const QPointF c(l.w / 2, l.h / 2);
    const double r = l.aceSize * 0.7;
    p.setPen(QPen(Mix(SuitColour(suit), Qt::white, 0.55), 1.0));
    p.setBrush(Mix(SuitColour(suit), Qt::white, 0.93));
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(SuitColour(suit));
    p.drawPath(
        SuitIn(suit, QRectF(c.x() - l.aceSize / 2, c.y() - l.aceSize / 2, l.aceSize, l.aceSize)));
}

// Headgear of the court cards, drawn in a box about as wide as it is high.
QPainterPath Crown(const QRectF &b)
{
    // Outline from the bottom left up to 35% below the top, down to a valley at 62%, up to the
    // centre peak at the top, and then the same in mirror on the right.
    QPainterPath p;
    const double x0 = b.left(), x1 = b.right(), y0 = b.top(), y1 = b.bottom(), w = b.width();
    p.moveTo(x0, y1);
    p.lineTo(x0, y0 + b.height() * 0.35);
    p.lineTo(x0 + w * 0.25, y0 + b.height() * 0.62);
    p.lineTo(x0 + w * 0.5, y0);
    p.lineTo(x0 + w * 0.75, y0 + b.height() * 0.62);
    p.lineTo(x1, y0 + b.height() * 0.35);
    p.lineTo(x1, y1);
    p.closeSubpath();
    return p;
}

QPainterPath Tiara(const QRectF &b)
{
    // An arch from the bottom left up to the top centre and down to the bottom right, closed along
    // the bottom.
    QPainterPath p;
    const double x0 = b.left(), y1 = b.bottom(), w = b.width(), h = b.height();
    p.moveTo(x0, y1);
    p.cubicTo(x0 + w * 0.1, y1 - h * 0.5, x0 + w * 0.3, y1 - h * 0.7, x0 + w * 0.5, b.top());
    p.cubicTo(x0 + w * 0.7, y1 - h * 0.7, x0 + w * 0.9, y1 - h * 0.5, b.right(), y1);
    p.closeSubpath();
    return p;
}

QPainterPath Cap(const QRectF &b)
{
    // A soft cap on a brim with a feather sweeping up from it.
    const double w = b.width(), h = b.height();
    // The brim is an ellipse in the bottom 30% of the box. The dome sits left of centre, and the
    // feather rises from it to the top right corner.
    QPainterPath brim;
    brim.addEllipse(QRectF(b.left(), b.bottom() - h * 0.3, w, h * 0.3));
    QPainterPath dome;
    dome.addEllipse(QRectF(b.left() + w * 0.14, b.top() + h * 0.3, w * 0.62, h * 0.6));
    QPainterPath feather;
    feather.moveTo(b.left() + w * 0.6, b.top() + h * 0.55);
    feather.cubicTo(b.left() + w * 0.7, b.top() + h * 0.1, b.left() + w * 0.9, b.top(), b.right(),
                    b.top());
    feather.cubicTo(b.right() - w * 0.04, b.top() + h * 0.3, b.left() + w * 0.85, b.top() + h * 0.5,
                    b.left() + w * 0.72, b.top() + h * 0.62);
    feather.closeSubpath();
    // The simplified union gives one outline, so the gold stroke draws no lines inside the shape.
    return brim.united(dome).united(feather).simplified();
}

void PaintCourtPanel(QPainter &p, const Layout &l, const QColor &c)
{
    // The panel is filled with a pale tint of c and edged in c, with a gold frame 2.5 px inside
    // the edge.
    p.setPen(QPen(c, 1.0));
    p.setBrush(Mix(c, Qt::white, 0.9));
    p.drawRoundedRect(l.courtPanel, 3, 3);
    p.setPen(QPen(Mix(colour::kGold, colour::kGoldDark, 0.3), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(l.courtPanel.adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
}

void PaintCourt(QPainter &p, const Layout &l, Suit suit, int rank)
{
    const QColor c = SuitColour(suit);
    PaintCourtPanel(p, l, c);
    const QRectF panel = l.courtPanel;
    // At the small size u is 39/49, about 0.8.
    const double u = panel.width() / 49.0; // drawing unit: 1 at the large size
    BothWays(p, l, [&] {
        // Upper half: the headgear in gold with a gem of the suit colour, the letter under it.
        const QRectF gear(panel.center().x() - 15 * u, panel.top() + 6 * u, 30 * u, 17 * u);
        // The king gets the crown and the queen the tiara; any other rank gets the cap.
        QPainterPath shape = rank == 13 ? Crown(gear) : rank == 12 ? Tiara(gear) : Cap(gear);
        QLinearGradient g(gear.topLeft(), gear.bottomLeft());
        g.setColorAt(0, QColor(0xff, 0xe2, 0x7a));
        g.setColorAt(1, QColor(0xd8, 0x98, 0x20));
        p.setPen(QPen(colour::kGoldDark, 0.9 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(g);
        p.drawPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const double gem = 3.2 * u;
        p.drawEllipse(QPointF(gear.center().x(), gear.bottom() - 5 * u), gem, gem);
        const QRectF letter(panel.left() + 10 * u, gear.bottom() + 2.5 * u, panel.width() - 20 * u,
                            20 * u);
        FillText(p, RankPath(RankText(rank), letter), c, l.embolden);
    });
    // The suit in the very middle, on a small white disc.
    const QPointF mid = panel.center();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(mid, 6.5 * u, 6.5 * u);
    p.setBrush(c);
    p.drawPath(SuitIn(suit, QRectF(mid.x() - 5 * u, mid.y() - 5 * u, 10 * u, 10 * u)));
}

// A star of points spikes pointing straight up: 2 × points vertices, π / points apart, alternating
// between the outer and inner radius.
QPainterPath Star(const QPointF &c, double outer, double inner, int points = 5)
{
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points;
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

// A jester's hat: three drooping points with bells.
void PaintJesterHat(QPainter &p, const QRectF &b, const std::array<QColor, 3> &points,
                    const QColor &band, const QColor &bells)
{
    const double w = b.width(), h = b.height();
    // The hat's base runs from 20% to 80% of the width, 22% above the bottom. The outer tips droop
    // to 45% of the height, and the middle one nearly reaches the top.
    const QPointF base0(b.left() + w * 0.2, b.bottom() - h * 0.22);
    const QPointF base1(b.right() - w * 0.2, b.bottom() - h * 0.22);
    const std::array<QPointF, 3> tips{QPointF(b.left() + w * 0.02, b.top() + h * 0.45),
                                      QPointF(b.center().x(), b.top() + h * 0.02),
                                      QPointF(b.right() - w * 0.02, b.top() + h * 0.45)};
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), std::max(0.8, w / 50), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    for (int i = 0; i < 3; ++i) {
        // Each cone stands on one third of the base. Its control points are pushed 5% of the width
        // outward so that its sides bow.
        const double t0 = i / 3.0, t1 = (i + 1) / 3.0;
        const QPointF a = base0 + (base1 - base0) * t0;
        const QPointF z = base0 + (base1 - base0) * t1;
        QPainterPath cone;
        cone.moveTo(a);
        cone.quadTo(QPointF((a.x() + tips[std::size_t(i)].x()) / 2 - w * 0.05,
                            (a.y() + tips[std::size_t(i)].y()) / 2),
                    tips[std::size_t(i)]);
        cone.quadTo(QPointF((z.x() + tips[std::size_t(i)].x()) / 2 + w * 0.05,
                            (z.y() + tips[std::size_t(i)].y()) / 2),
                    z);
        cone.closeSubpath();
        p.setBrush(points[std::size_t(i)]);
        p.drawPath(cone);
    }
    // The band and then the bells are drawn after the cones, so they cover the cones' bases and
    // tips; they keep the dark pen.
    p.setBrush(band);
    p.drawRoundedRect(QRectF(base0.x() - w * 0.04, base0.y() - h * 0.02,
                             base1.x() - base0.x() + w * 0.08, h * 0.2),
                      h * 0.06, h * 0.06);
    p.setBrush(bells);
    for (const QPointF &t : tips)
        p.drawEllipse(t, w * 0.07, w * 0.07);
}

void PaintVerticalWord(QPainter &p, const QString &word, const QRectF &column, const QColor &c,
                       double embolden)
{
    // The column is split into one equal step per character, and each letter fills 86% of its
    // step. JOKER in a 40 px column gets 8 px per letter, each 6.88 high.
    const double step = column.height() / word.size();
    for (int i = 0; i < word.size(); ++i) {
        const QRectF cell(column.left(), column.top() + i * step, column.width(), step * 0.86);
        FillText(p, CaptionPath(word.mid(i, 1), cell, 100), c, embolden);
    }
}

} // namespace

QImage CardFace(CardSize size, Suit suit, int rank)
{
    const Layout l = LayoutFor(size);
    QImage img = Canvas(int(l.w), int(l.h));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintBlank(p, l);
    PaintIndex(p, l, suit, rank);
    // Ranks 11 to 13 get the court art and 14 the ace. All other ranks get pips, with 15 drawn as
    // two.
    if (rank >= 11 && rank <= 13)
        PaintCourt(p, l, suit, rank);
    else if (rank == 14)
        PaintAce(p, l, suit);
    else
        PaintPips(p, l, suit, rank == 15 ? 2 : rank);
    return img;
}

QImage SpecialFace(CardSize size, Special face)
{
    const Layout l = LayoutFor(size);
    QImage img = Canvas(int(l.w), int(l.h));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintBlank(p, l);
    const QRectF panel = l.courtPanel;
    const double u = panel.width() / 49.0;
    // A column under the index position, from the top of the rank box to 4u below the suit box,
    // used for the jokers' vertical word.
    const QRectF column(l.rank.left() + 1, l.rank.top(), l.rank.width() - 2,
                        l.suit.bottom() + 4 * u - l.rank.top());
    if (face == Special::Wild) {
        const QColor orange(0xe0, 0x6a, 0x10);
        // The wild card's index is two stars in each corner: a larger one in the rank box and a
        // smaller one centred at the suit box's height.
        BothWays(p, l, [&] {
            const double r = l.rank.width() / 2;
            const QPointF c(l.rank.center().x(), l.rank.top() + r + 1);
            p.setPen(QPen(QColor(0xa0, 0x40, 0x00), 0.8));
            p.setBrush(orange);
            p.drawPath(Star(c, r, r / 2.3));
            p.drawPath(Star(QPointF(c.x(), l.suit.center().y()), r * 0.7, r * 0.7 / 2.3));
        });
        PaintCourtPanel(p, l, orange);
        QRadialGradient g(panel.center(), panel.width() * 0.6);
        g.setColorAt(0, QColor(0xff, 0xf4, 0xb0));
        g.setColorAt(1, QColor(0xff, 0xd8, 0x50));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // A glowing fill inside the panel's gold frame. The large star sits 8u above the centre,
        // and the word sits 18u below it.
        p.drawRoundedRect(panel.adjusted(3.5, 3.5, -3.5, -3.5), 2, 2);
        const QPointF c(panel.center().x(), panel.center().y() - 8 * u);
        QRadialGradient sg(c, 20 * u);
        sg.setColorAt(0, QColor(0xff, 0xf0, 0x60));
        sg.setColorAt(1, QColor(0xf0, 0x80, 0x10));
        p.setPen(
            QPen(QColor(0xa0, 0x40, 0x00), 1.0 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(sg);
        p.drawPath(Star(c, 20 * u, 8.5 * u));
        const QRectF word(panel.left() + 6 * u, panel.center().y() + 18 * u, panel.width() - 12 * u,
                          14 * u);
        FillText(p, CaptionPath(QStringLiteral("Quon"), word, 100), QColor(0xa0, 0x40, 0x00),
                 0.6 * u);
        // The wild card returns here; the rest of the function draws the two jokers.
        return img;
    }
    // The coloured joker uses red ink with red, blue and green hat points; the other uses black
    // ink and greys.
    const bool coloured = face == Special::ColouredJoker;
    const QColor ink = coloured ? colour::kRed : colour::kBlack;
    BothWays(p, l, [&] { PaintVerticalWord(p, QStringLiteral("JOKER"), column, ink, l.embolden); });
    PaintCourtPanel(p, l, ink);
    const QRectF hat(panel.left() + 5 * u, panel.top() + 16 * u, panel.width() - 10 * u, 40 * u);
    if (coloured)
        PaintJesterHat(
            p, hat, {QColor(0xd8, 0x1c, 0x2c), QColor(0x2a, 0x5c, 0xd0), QColor(0x1e, 0x9a, 0x4a)},
            QColor(0xf2, 0xc2, 0x4e), QColor(0xff, 0xd8, 0x40));
    else
        PaintJesterHat(
            p, hat, {QColor(0x3a, 0x3a, 0x3e), QColor(0x80, 0x80, 0x86), QColor(0x3a, 0x3a, 0x3e)},
            QColor(0xc8, 0xc8, 0xcc), QColor(0xe8, 0xe8, 0xe8));
    // A smiling mask under the hat.
    const QPointF face0(panel.center().x(), hat.bottom() + 12 * u);
    // On the large card the hat runs from y 23.5 to 63.5, so the mask is centred at y 75.5 and
    // reaches from 64.5 to 86.5.
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 0.9 * u));
    p.setBrush(coloured ? QColor(0xff, 0xe8, 0xd0) : QColor(0xf0, 0xf0, 0xf0));
    p.drawEllipse(face0, 12 * u, 11 * u);
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(face0.x() - 4.5 * u, face0.y() - 2.5 * u), 1.7 * u, 2.2 * u);
    p.drawEllipse(QPointF(face0.x() + 4.5 * u, face0.y() - 2.5 * u), 1.7 * u, 2.2 * u);
    p.setPen(QPen(ink, 1.3 * u, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counted anticlockwise from three o'clock. The
    // arc runs from 200° through 270° to 340°, the lower part of the ellipse, which draws the
    // smile.
    p.drawArc(QRectF(face0.x() - 6 * u, face0.y() - 3 * u, 12 * u, 9 * u), 200 * 16, 140 * 16);
    // The word sits at the foot of the panel, starting 20u above its bottom.
    const QRectF word(panel.left() + 5 * u, panel.bottom() - 20 * u, panel.width() - 10 * u,
                      11 * u);
    FillText(p, CaptionPath(QStringLiteral("JOKER"), word, 100), ink, 0.5 * u);
    return img;
}

void PaintCardBack(QPainter &p, const QRectF &r)
{
    // save and restore keep the render hint, clip, pen and brush set here from leaking into the
    // caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The corner radius and the margin are both 7% of the smaller side, at least 3. A 72 x 95 back
    // gets 5.04 for each, leaving an inner panel of 61.92 x 84.92.
    const double radius = std::max(3.0, std::min(r.width(), r.height()) * 0.07);
    p.setPen(QPen(QColor(0x6a, 0x70, 0x7c), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const double m = std::max(3.0, std::min(r.width(), r.height()) * 0.07);
    const QRectF in = r.adjusted(m, m, -m, -m);
    QPainterPath inner;
    inner.addRoundedRect(in, radius * 0.6, radius * 0.6);
    QLinearGradient g(in.topLeft(), in.bottomRight());
    g.setColorAt(0, QColor(0x2a, 0x55, 0xa8));
    g.setColorAt(1, colour::kBackBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(inner);
    // A diagonal lattice, clipped to the inner panel.
    p.setClipPath(inner, Qt::IntersectClip);
    p.setPen(QPen(QColor(0x7c, 0xa0, 0xe8, 110), 1.0));
    // Each line crosses the panel at 45°, shifting sideways by the panel's height. Running d from
    // minus the height to the width plus the height lets the lines reach every corner. On the 72 x
    // 95 back the step is about 8.85.
    const double step = std::max(6.0, std::min(in.width(), in.height()) / 7.0);
    for (double d = -in.height(); d < in.width() + in.height(); d += step) {
        p.drawLine(QPointF(in.left() + d, in.top()),
                   QPointF(in.left() + d - in.height(), in.bottom()));
        p.drawLine(QPointF(in.left() + d - in.height(), in.top()),
                   QPointF(in.left() + d, in.bottom()));
    }
    // A gold medallion in the middle.
    const double md = std::min(in.width(), in.height()) * 0.42;
    const QPointF c = in.center();
    p.setPen(QPen(colour::kGoldDark, std::max(0.8, md / 14)));
    QRadialGradient mg(c, md / 2);
    mg.setColorAt(0, QColor(0xff, 0xe6, 0x8a));
    mg.setColorAt(1, QColor(0xd8, 0x9c, 0x2a));
    p.setBrush(mg);
    QPainterPath diamond;
    diamond.moveTo(c.x(), c.y() - md * 0.62);
    diamond.lineTo(c.x() + md * 0.5, c.y());
    diamond.lineTo(c.x(), c.y() + md * 0.62);
    diamond.lineTo(c.x() - md * 0.5, c.y());
    diamond.closeSubpath();
    p.drawPath(diamond);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kBackBlueDark);
    p.drawPath(
        SuitIn(Suit::Spades, QRectF(c.x() - md * 0.22, c.y() - md * 0.22, md * 0.44, md * 0.44)));
    p.restore();
}

// Wraps PaintCardBack so that it fills a whole picture of the given size.
QImage CardBack(int width, int height)
{
    QImage img = Canvas(width, height);
    QPainter p(&img);
    PaintCardBack(p, QRectF(0, 0, width, height));
    return img;
}

} // namespace art
