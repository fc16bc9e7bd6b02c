/*
 * Holds the caption font as process-wide state and turns text into filled outlines.
 * LoadCaptionFont must succeed before TextPath or CaptionPath is called, since they read the
 * family and raw font it sets. UnloadCaptionFont drops both. Text is outlined at a fixed large
 * size and then scaled to the size asked for; CaptionPath then fits it into a box. FillText,
 * VerticalGradient and Mix supply the paint.
 */
#include "style.h"

#include <QChar>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLatin1String>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace art {
namespace {

// Empty until LoadCaptionFont picks a family.
QString g_family;
std::optional<QRawFont> g_raw; // for the glyph check; released before the application ends

// Outlines are taken at a large size and scaled, so sizes may be fractional and hinting plays
// no part in the shapes.
constexpr int kOutlinePixels = 200;

QFont OutlineFont()
{
    QFont f(g_family);
    f.setPixelSize(kOutlinePixels);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

bool LoadCaptionFont(const QString &fontFile, QString *error)
{
    const int id = QFontDatabase::addApplicationFont(fontFile);
    if (id < 0) {
        *error = QStringLiteral("cannot load the font file %1").arg(fontFile);
        return false;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    for (const QString &family : families) {
        // The first family whose name lacks Mono is taken, in the order the font database lists
        // them.
        if (!family.contains(QLatin1String("Mono"))) {
            g_family = family;
            break;
        }
    }
    if (g_family.isEmpty()) {
        *error = QStringLiteral("the font file %1 holds no proportional face").arg(fontFile);
        return false;
    }
    // QFontInfo reports the family actually matched, so a different name means the request fell
    // back to another font.
    const QFontInfo info(OutlineFont());
    if (info.family() != g_family) {
        *error = QStringLiteral("font %1 resolves to %2").arg(g_family, info.family());
        return false;
    }
    g_raw = QRawFont::fromFont(OutlineFont());
    if (!g_raw->isValid()) {
        *error = QStringLiteral("no outlines in %1").arg(fontFile);
        return false;
    }
    return true;
}

void UnloadCaptionFont()
{
    g_raw.reset();
    QFontDatabase::removeAllApplicationFonts();
}

QPainterPath TextPath(const QString &text, double pixelSize)
{
    const QFont font = OutlineFont();
    for (const QChar ch : text) {
        // Whitespace is not checked; every other character must have a glyph in the raw font, or
        // the program ends.
        if (!ch.isSpace() && !g_raw->supportsCharacter(ch)) {
            std::fprintf(stderr, "artgen: the caption font has no glyph for U+%04X\n",
                         unsigned(ch.unicode()));
            std::exit(1);
        }
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addText(0, 0, font, text);
    QTransform scale;
    // Example: a pixelSize of 20 scales the 200-pixel outline by 0.1.
    scale.scale(pixelSize / kOutlinePixels, pixelSize / kOutlinePixels);
    return scale.map(path);
}

QPainterPath FitInto(const QPainterPath &path, const QRectF &box)
{
    const QRectF ink = path.boundingRect();
    if (ink.isEmpty())
        return path;
    // The scale is capped at 1, so a path smaller than the box keeps its size. Example: ink 120
    // wide in a box 90 wide gives 0.75. An empty ink box returns the path unchanged.
    const double s = std::min({1.0, box.width() / ink.width(), box.height() / ink.height()});
    QTransform t;
    // Read from the last step back: the ink centre moves to the origin, is scaled, then moves to
    // the box centre.
    t.translate(box.center().x(), box.center().y());
    t.scale(s, s);
    t.translate(-ink.center().x(), -ink.center().y());
    return t.map(path);
}

QPainterPath CaptionPath(const QString &text, const QRectF &box, double pixelSize)
{
    return FitInto(TextPath(text, pixelSize), box);
}

void FillText(QPainter &p, const QPainterPath &path, const QBrush &brush, double embolden)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (embolden > 0) {
        // The stroke is centred on the outline, so it adds half of embolden on each side; round
        // caps and joins keep the corners smooth.
        QPen pen(brush, embolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(brush);
    p.drawPath(path);
    p.restore();
}

QBrush VerticalGradient(const QRectF &rect, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return QBrush(g);
}

QColor Mix(const QColor &a, const QColor &b, double t)
{
    // Each channel, alpha included, is interpolated and rounded: t = 0.5 between 0 and 255 gives
    // 128.
    auto lerp = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

} // namespace art
