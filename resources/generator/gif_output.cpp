#include "gif_output.h"

#include "anigif/gif_writer.h"

namespace art {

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
