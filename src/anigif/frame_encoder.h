#pragma once
// The frame on show given out as a picture: the frame is written as a one-frame GIF89a file in
// memory, its colour indices taken from the strip and its colours from its palette, and that file
// is loaded with Qt's GIF reader. The file has a 256-entry global table (entries past the palette
// black), a graphic control extension only for a transparent frame (no delay, no disposal), and
// the frame at (0, 0) as the whole screen; delay, disposal and position are not kept. The strip
// holds the frames as mirrored by `Mirrored`, so the picture is mirrored the same way.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace anigif {

// The strip as the encoder reads it: 8-bit colour indices; `topRow` is the first byte of the top
// row and each row lies `stride` bytes after the one above it (negative for a bitmap stored
// bottom-up, with `topRow` then pointing at the last row in memory).
struct IndexStripView
{
    const std::uint8_t *topRow = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// A view of a strip held as a QImage of Format_Indexed8; an empty view for any other format. The
// view reads the image's pixels in place: keep the image alive and unchanged while it is used.
IndexStripView StripViewOf(const QImage &strip);

// What the encoder takes of a frame.
struct EncoderFrame
{
    int offset = 0; // the frame's first column in the strip (its `Offset`)
    int width = 0;  // its `Width` (columns offset .. offset + width - 1)
    int height = 0; // its `Height` (the strip's top rows)
    // Its colours, 0xRRGGBB: the n colours of its column of `m_Palettes`; only 256 are written.
    std::span<const std::uint32_t> palette;
    int transIndex = -1; // its `TransIndex` when the frame is transparent, else -1
};

// The one-frame GIF89a file of `frame`. Empty when the frame does not lie inside the strip
// (negative offset or size, columns or rows past the strip's edge) or is wider or higher than
// 65535. A frame with no pixels gives a file with an empty image and reads no pixel.
std::vector<std::uint8_t> EncodeFrameGif(const IndexStripView &strip, const EncoderFrame &frame);

// `EncodeFrameGif` loaded as a picture by Qt's GIF reader (32-bit pixels; a transparent frame's
// pixels of its transparent index have alpha 0). A null image ("no picture") when the file is
// empty or the reader refuses it (a frame with no pixels).
QImage EncodeFramePicture(const IndexStripView &strip, const EncoderFrame &frame);
QImage EncodeFramePicture(const QImage &strip, const EncoderFrame &frame);

} // namespace anigif
