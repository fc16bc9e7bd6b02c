#pragma once
// The picture loader's fast path for the one-frame GIFs of the frame builder: it decodes the
// image's LZW data straight to colour indices, which is what the identity palette makes Qt's
// reader produce as blue channels, without a colour image in between.
//
// It answers only where the answer is certain: a well-formed image whose data yields exactly
// its pixels. Damaged data is where readers differ (what a short image leaves, what a bad code
// does), and there Qt's own answer counts, so such a GIF is refused and left to Qt's reader.
// Interlaced images are taken too: their rows go where the format puts them, also in images of
// 3 and 4 rows, where Qt's reader misplaces them.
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
    // whose decoding is certain; Row() is then undefined.
    bool Decode(std::span<const std::uint8_t> gif, int width, int height);

    // Row `y` (0 = the top row) of the last successful decode: `width` indices.
    const std::uint8_t *Row(int y) const;

    void Release();

private:
    bool DecodeLzw(int minCodeSize, std::size_t colours, std::size_t pixels);

    std::vector<std::uint8_t> m_data; // the image's sub-blocks joined, with zero padding
    std::size_t m_dataBytes = 0;
    std::vector<std::uint8_t> m_pixels; // rows in the order the data holds them
    std::size_t m_width = 0;
    bool m_interlaced = false;
    // Where the second, third and fourth interlace passes start, in rows of m_pixels.
    int m_passAt[3] = {};
};

} // namespace anigif
