#pragma once
// The picture loader's fast path for the one-frame GIFs of the frame builder: it decodes the
// image's LZW data straight to colour indices, which is what the identity palette makes Qt's
// reader produce as blue channels, without a colour image in between.
//
// It answers only where the answer is certain: a well-formed, non-interlaced image whose data
// yields exactly its pixels. Damaged data is where readers differ (what a short image leaves,
// what a bad code does, how interlaced rows of a tiny image are placed), and there Qt's own
// answer counts, so such a GIF is refused and left to Qt's reader.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace anigif {

class IndexedGifDecoder
{
public:
    // Decodes the one image of `gif` (a one-frame GIF whose screen and image are both
    // `width` x `height` at (0, 0), with identity colour tables). False when the GIF is not one
    // whose decoding is certain; Pixels() is then undefined.
    bool Decode(std::span<const std::uint8_t> gif, int width, int height);

    // The indices of the last successful decode, row by row from the top row.
    const std::uint8_t *Pixels() const { return m_pixels.data(); }

    void Release();

private:
    bool DecodeLzw(int minCodeSize, std::size_t colours, std::size_t pixels);

    std::vector<std::uint8_t> m_data; // the image's sub-blocks joined, with zero padding
    std::size_t m_dataBytes = 0;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace anigif
