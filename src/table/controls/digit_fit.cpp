/*
 * Measures text by whichever reaches further, its advance or its ink, and shrinks a font in
 * half-point steps until a text fits a width. The countdown font applies this to two eights in a
 * bold face.
 */
#include "table/controls/digit_fit.h"

#include <QFontMetrics>
#include <QRect>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int kCountdownWidth = 24;
constexpr double kCountdownPoints = 14;
constexpr double kCountdownFloorPoints = 8;

} // namespace

int TextWidth(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(text);
    // Ink that overhangs the advance counts too, as bold glyphs may do; an empty ink rectangle
    // counts as 0.
    return std::max(metrics.horizontalAdvance(text), ink.isEmpty() ? 0 : ink.right() + 1);
}

QFont FittingFont(QFont font, double points, const QString &text, int width, double floorPoints)
{
    // From 14 the sizes 14, 13.5 ... 8.5 are tried; the floor itself is set without a test.
    for (double size = points; size > floorPoints; size -= 0.5) {
        font.setPointSizeF(size);
        if (TextWidth(font, text) <= width)
            return font;
    }
    font.setPointSizeF(floorPoints);
    return font;
}

QFont CountdownFont(const QFont &base)
{
    QFont face = base;
    face.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    face.setBold(true);
    // The widest two digits the countdown shows.
    return FittingFont(face, kCountdownPoints, QStringLiteral("88"), kCountdownWidth,
                       kCountdownFloorPoints);
}
