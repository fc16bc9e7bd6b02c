/*
 * Turns one frame of the index strip into a picture. FitsStrip checks the frame against the strip,
 * EncodeFrameGif wraps LZW data from AppendLzwImageData in a complete one-frame GIF89a file, and
 * EncodeFramePicture hands that file to Qt's GIF reader. StripViewOf adapts an indexed QImage so
 * that both entry points share one path.
 */
#include "anigif/frame_encoder.h"

#include "anigif/gif_writer.h"

#include <climits>

namespace anigif {
namespace {

bool FitsStrip(const IndexStripView &strip, const EncoderFrame &frame)
{
    // 0xFFFF is the largest value the GIF's 16-bit size fields can hold.
    if (frame.offset < 0 || frame.width < 0 || frame.height < 0 || frame.width > 0xFFFF ||
        frame.height > 0xFFFF)
        return false;
    if (frame.width == 0 || frame.height == 0)
        return true; // nothing is read
    // The sum is widened to long long so offset + width cannot overflow int; e.g. offset 90 with
    // width 10 fits a strip 100 wide, width 11 does not.
    return strip.topRow != nullptr &&
           static_cast<long long>(frame.offset) + frame.width <= strip.width &&
           frame.height <= strip.height;
}

} // namespace

IndexStripView StripViewOf(const QImage &strip)
{
    if (strip.format() != QImage::Format_Indexed8 || strip.isNull())
        return {};
    // bytesPerLine rather than width is the row step, since QImage may pad each row, so the stride
    // can exceed the width.
    return {strip.constBits(), strip.width(), strip.height(), strip.bytesPerLine()};
}

std::vector<std::uint8_t> EncodeFrameGif(const IndexStripView &strip, const EncoderFrame &frame)
{
    if (!FitsStrip(strip, frame))
        return {};

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) +
                800);
    for (const char c : {'G', 'I', 'F', '8', '9', 'a'})
        out.push_back(static_cast<std::uint8_t>(c));
    AppendLe16(out, frame.width);
    AppendLe16(out, frame.height);
    // 0x87 is the table flag 0x80 plus size field 7, i.e. 2^(7+1) = 256 entries.
    out.push_back(0x87); // global table of 256 entries, colour resolution field 0, not sorted
    out.push_back(0);    // background index
    out.push_back(0);    // pixel aspect ratio
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t colour = i < frame.palette.size() ? frame.palette[i] : 0;
        out.push_back(static_cast<std::uint8_t>((colour >> 16) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((colour >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>(colour & 0xFF));
    }
    // Bytes: introducer, label, block size 4, packed byte with only the transparent flag set, a
    // two-byte zero delay, the index, the terminator.
    if (frame.transIndex >= 0 && frame.transIndex <= 255) {
        // Transparent colour, no disposal, no delay.
        for (const int b : {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, frame.transIndex, 0x00})
            out.push_back(static_cast<std::uint8_t>(b));
    }
    out.push_back(0x2C);
    AppendLe16(out, 0);
    AppendLe16(out, 0);
    AppendLe16(out, frame.width);
    AppendLe16(out, frame.height);
    out.push_back(0); // no local table, not interlaced
    out.push_back(8); // LZW minimum code size

    const bool empty = frame.width == 0 || frame.height == 0;
    // A frame with no pixels passes a null pointer, for which the compressor writes only a clear
    // code and an end code.
    const std::uint8_t *topLeft = empty ? nullptr : strip.topRow + frame.offset;
    AppendLzwImageData(topLeft, frame.width, frame.height, strip.stride, out);
    out.push_back(0);    // block terminator
    out.push_back(0x3B); // trailer
    return out;
}

QImage EncodeFramePicture(const IndexStripView &strip, const EncoderFrame &frame)
{
    const std::vector<std::uint8_t> gif = EncodeFrameGif(strip, frame);
    // fromData takes an int length, hence the INT_MAX bound.
    if (gif.empty() || gif.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    return QImage::fromData(gif.data(), static_cast<int>(gif.size()), "GIF");
}

QImage EncodeFramePicture(const QImage &strip, const EncoderFrame &frame)
{
    return EncodeFramePicture(StripViewOf(strip), frame);
}

} // namespace anigif
