#pragma once
// Reduces a drawn picture to one colour table of at most 256 entries (median cut, refined by
// two rounds of nearest-colour averaging), without dithering. Deterministic: the same picture
// always gives the same table and indices.
#include "picture.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace art {

struct IndexedPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> palette; // 0xRRGGBB
    int transparentIndex = -1;          // 0 when the picture has see-through pixels
    std::vector<std::vector<std::uint8_t>> frames;
};

// `colours` are 0xFFRRGGBB for opaque pixels and 0 for transparent ones, frame after frame.
IndexedPicture QuantiseColours(int width, int height,
                               const std::vector<std::vector<std::uint32_t>> &colours,
                               std::uint32_t transparentColour);

// Applies the picture's edge rule to its frames, then quantises them with one table.
IndexedPicture Quantise(const Picture &picture);

// The frame as a decoder shows it (transparent pixels clear).
QImage ToImage(const IndexedPicture &picture, int frame);

} // namespace art
