#pragma once
// Writing GIF files: the LZW image-data writer of the frame encoder, and a small multi-frame
// GIF89a writer on top of it (the artwork generator writes every built-in picture with it).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace anigif {

// Appends the LZW-compressed image data of `pixels` (8-bit colour indices, row by row) as GIF
// sub-blocks of at most 254 bytes, with a minimum code size of 8: codes start 9 bits wide, 256 is
// the clear code, 257 the end code, and the table is cleared when code 4096 would be assigned.
// Neither the minimum-code-size byte nor the block terminator is written.
void AppendLzwImageData(std::span<const std::uint8_t> pixels, std::vector<std::uint8_t> &out);

// The same for a rectangle of an index bitmap: `height` rows of `width` indices, the first row
// at `topLeft`, each further row `stride` bytes after the previous one (negative for bitmaps
// stored bottom-up). An empty rectangle gives the clear and end codes and reads nothing.
void AppendLzwImageData(const std::uint8_t *topLeft, int width, int height, std::ptrdiff_t stride,
                        std::vector<std::uint8_t> &out);

struct GifWriterFrame
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;        // width * height indices
    int delayCs = 0;                         // hundredths of a second
    int disposal = 0;                        // 0..3 as in the graphic control extension
    int transparentIndex = -1;               // -1: none
    std::vector<std::uint32_t> localPalette; // 0xRRGGBB; empty: the global table
};

struct GifWriterImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> palette; // global table, 0xRRGGBB, 1..256 entries
    int backgroundIndex = 0;
    int loopCount = -1; // -1: no NETSCAPE2.0 extension; 0: loop forever; n: n repeats
    std::vector<GifWriterFrame> frames;
};

// Appends a 16-bit number, low byte first, as every number of a GIF file is written.
inline void AppendLe16(std::vector<std::uint8_t> &out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// A complete GIF89a file. A graphic control extension is written for a frame that has a delay,
// a disposal or a transparent index. Colour tables are padded with black to the next power of
// two (at least 2 entries). Returns an empty buffer when the image cannot be written as given:
// a size or position outside 0..65535 (the screen at least 1 x 1), a palette of 0 or more than
// 256 colours (a local one: more than 256), `pixels` not holding width * height indices, a
// pixel index outside the frame's padded colour table, a transparent or background index outside
// -1..255 / 0..255, a delay outside 0..65535, a disposal outside 0..7, a loop count above 65535.
std::vector<std::uint8_t> WriteGif(const GifWriterImage &image);

} // namespace anigif
