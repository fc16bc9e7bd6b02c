/*
 * Lays every picture out on one wide review image. MakeCell sizes a cell for each entry: it scales
 * frames down to fit, wraps an animation's frames into rows and leaves a label strip above them.
 * ContactSheet then runs two passes. The first flows the cells left to right into rows inside the
 * 1800-pixel width, which fixes the sheet's height. The second paints each frame over a
 * checkerboard and writes the label. The frames-per-row count used when painting is worked out
 * again from the cell width, since Cell does not store it.
 */
#include "contact_sheet.h"

#include "style.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace art {
namespace {

constexpr int kSheetWidth = 1800;
constexpr int kGap = 10;
constexpr int kLabel = 16;
// Caps the shown height of every picture, and also the width of a single-frame picture.
constexpr int kMaxCell = 360; // bigger pictures are shown scaled down

// Squares of 8 pixels whose shade alternates with the parity of (x + y) / 8. For example, x = 8, y
// = 0 gives 1 and the darker grey. Painted under each frame, it makes transparent pixels visible.
QImage Checkerboard(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8)
            p.fillRect(x, y, 8, 8,
                       ((x + y) / 8) % 2 ? QColor(0xb8, 0xb8, 0xb8) : QColor(0xd8, 0xd8, 0xd8));
    return img;
}

struct Cell
{
    const SheetEntry *entry;
    QSize shown; // size of one frame on the sheet
    int frames;  // frames shown side by side
    QSize size;  // the whole cell with its label
};

Cell MakeCell(const SheetEntry &e)
{
    const IndexedPicture &pic = *e.picture;
    const int frames = int(pic.frames.size());
    QSize shown(pic.width, pic.height);
    // For an animation, each frame gets an equal share of the 1780 usable pixels, as if at most 12
    // frames sat in a row, less the 4-pixel gap, and never under 48. For example, 6 frames give
    // 1780 / 6 - 4 = 292, and 20 frames give 1780 / 12 - 4 = 144.
    const int budget =
        frames > 1 ? std::max(48, (kSheetWidth - 2 * kGap) / std::min(frames, 12) - 4) : kMaxCell;
    if (shown.width() > budget || shown.height() > kMaxCell)
        shown = shown.scaled(budget, kMaxCell, Qt::KeepAspectRatio);
    // For example, a shown width of 144 fits 1780 / 148 = 12 frames per row, so 20 frames take two
    // rows.
    const int perRow =
        frames > 1 ? std::min(frames, std::max(1, (kSheetWidth - 2 * kGap) / (shown.width() + 4)))
                   : 1;
    const int rows = (frames + perRow - 1) / perRow;
    // The 4-pixel gap sits only between frames, so one gap is taken off each dimension. kLabel
    // adds the caption strip on top.
    QSize size(perRow * (shown.width() + 4) - 4, rows * (shown.height() + 4) - 4 + kLabel);
    // Keeps even a tiny picture's cell wide enough for its label.
    size.setWidth(std::max(size.width(), 40));
    return {&e, shown, frames, size};
}

} // namespace

QImage ContactSheet(const std::vector<SheetEntry> &entries)
{
    std::vector<Cell> cells;
    for (const SheetEntry &e : entries)
        cells.push_back(MakeCell(e));
    // Lay the cells out in rows, in id order.
    struct Placed
    {
        const Cell *cell;
        QPoint at;
    };
    std::vector<Placed> placed;
    int x = kGap, y = kGap, rowHeight = 0;
    for (const Cell &c : cells) {
        // A cell wraps to a new row only if it is not already first in its row. A cell wider than
        // the sheet therefore gets a row of its own rather than an endless wrap.
        if (x + c.size.width() > kSheetWidth - kGap && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        placed.push_back({&c, QPoint(x, y)});
        x += c.size.width() + kGap;
        rowHeight = std::max(rowHeight, c.size.height());
    }
    const int height = y + rowHeight + kGap;
    QImage sheet(kSheetWidth, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x50, 0x54, 0x5a));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Placed &pl : placed) {
        const Cell &c = *pl.cell;
        const IndexedPicture &pic = *c.entry->picture;
        // Since the width was perRow * (w + 4) - 4, adding 4 and dividing by w + 4 gives perRow
        // back.
        const int perRow =
            c.frames > 1 ? std::max(1, (c.size.width() + 4) / (c.shown.width() + 4)) : 1;
        for (int f = 0; f < c.frames; ++f) {
            const QPoint at = pl.at + QPoint((f % perRow) * (c.shown.width() + 4),
                                             kLabel + (f / perRow) * (c.shown.height() + 4));
            const QRect r(at, c.shown);
            p.drawImage(r, Checkerboard(c.shown.width(), c.shown.height()));
            p.drawImage(r, ToImage(pic, f));
        }
        QString label = QString::number(c.entry->id);
        if (c.frames > 1)
            label += QStringLiteral(" (%1 frames)").arg(c.frames);
        // The true size is added to the label only when the picture was scaled down.
        if (c.shown != QSize(pic.width, pic.height))
            label += QStringLiteral(" %1x%2").arg(pic.width).arg(pic.height);
        const QPainterPath text = TextPath(label, 12);
        // Places the text at 12 pixels down inside the 16-pixel label strip, 1 pixel in from the
        // cell's left.
        FillText(p, text.translated(pl.at.x() + 1, pl.at.y() + 12), QColor(0xf0, 0xf0, 0xf0));
    }
    return sheet;
}

} // namespace art
