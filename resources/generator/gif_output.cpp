#include "gif_output.h"

#include "anigif/gif_writer.h"

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace art {
namespace {

// The smallest rectangle holding every pixel that is not transparent (1 x 1 when none is).
QRect Opaque(const IndexedPicture &p, const std::vector<std::uint8_t> &pixels)
{
    int left = p.width, top = p.height, right = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t *row = pixels.data() + std::size_t(y) * std::size_t(p.width);
        for (int x = 0; x < p.width; ++x) {
            if (row[x] == p.transparentIndex)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

std::vector<std::uint8_t> EncodeGif(const Picture &picture, const IndexedPicture &indexed)
{
    anigif::GifWriterImage image;
    image.width = indexed.width;
    image.height = indexed.height;
    image.palette = indexed.palette;
    image.backgroundIndex = indexed.transparentIndex >= 0 ? indexed.transparentIndex : 0;
    const bool animated = indexed.frames.size() > 1;
    image.loopCount = animated ? picture.loopCount : -1;
    for (std::size_t i = 0; i < indexed.frames.size(); ++i) {
        anigif::GifWriterFrame frame;
        frame.width = indexed.width;
        frame.height = indexed.height;
        frame.pixels = indexed.frames[i];
        frame.transparentIndex = indexed.transparentIndex;
        if (animated && indexed.transparentIndex >= 0 && i > 0) {
            // A later frame of an animation covers only its visible part; the rest of the screen
            // is cleared by the disposal of the frame before. The first frame stays whole: the
            // animated picture control takes the picture's size from the frames' extent.
            const QRect r = Opaque(indexed, indexed.frames[i]);
            frame.left = r.left();
            frame.top = r.top();
            frame.width = r.width();
            frame.height = r.height();
            frame.pixels.clear();
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto row = indexed.frames[i].begin() + std::ptrdiff_t(y) * indexed.width;
                frame.pixels.insert(frame.pixels.end(), row + r.left(), row + r.right() + 1);
            }
        }
        if (animated) {
            frame.delayCs = picture.frames[i].delayCs;
            // Every frame is whole: clearing it before the next keeps see-through parts clear.
            frame.disposal = 2;
        }
        image.frames.push_back(std::move(frame));
    }
    return anigif::WriteGif(image);
}

} // namespace art
