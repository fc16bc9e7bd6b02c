#include "anigif/indexed_gif_decoder.h"

#include <cstring>

namespace anigif {

namespace {

constexpr std::size_t kGlobalTableAt = 13;
constexpr std::size_t kBlocksAt = kGlobalTableAt + 768;
constexpr std::size_t kPadding = 8; // room for an 8-byte load at the last data byte
constexpr int kMaxCodes = 4096;
// Past this, more data after the end code would make Qt's reader read codes again.
constexpr std::size_t kMaxBytesAfterEnd = 1024;
constexpr std::size_t kMaxPixels = std::size_t{1} << 24;
constexpr std::size_t kCopySlack = 16;

int Word(std::span<const std::uint8_t> gif, std::size_t at)
{
    return gif[at] | gif[at + 1] << 8;
}

// Copies `count` bytes, 16 at a time, from a source that ends at or before `dst` (an earlier
// part of the output, or a literal). Up to 15 bytes past the copy are overwritten and up to 15
// past the source read: both buffers have that room.
inline void CopyForward(std::uint8_t *dst, const std::uint8_t *src, std::size_t count)
{
    std::uint8_t chunk[16];
    for (std::size_t i = 0; i < count; i += 16) {
        std::memcpy(chunk, src + i, 16);
        std::memcpy(dst + i, chunk, 16);
    }
}

bool IsIdentityTable(std::span<const std::uint8_t> gif, std::size_t at, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (gif[at + 3 * i] != 0 || gif[at + 3 * i + 1] != 0 || gif[at + 3 * i + 2] != i)
            return false;
    }
    return true;
}

} // namespace

void IndexedGifDecoder::Release()
{
    m_data = {};
    m_pixels = {};
    m_dataBytes = 0;
}

const std::uint8_t *IndexedGifDecoder::Row(int y) const
{
    int at = y;
    if (m_interlaced) {
        // Rows 0, 8, 16, ... come first, then 4, 12, ..., then 2, 6, 10, ..., then the odd rows.
        if (y % 2 != 0)
            at = m_passAt[2] + y / 2;
        else if (y % 4 != 0)
            at = m_passAt[1] + y / 4;
        else if (y % 8 != 0)
            at = m_passAt[0] + y / 8;
        else
            at = y / 8;
    }
    return m_pixels.data() + static_cast<std::size_t>(at) * m_width;
}

bool IndexedGifDecoder::Decode(std::span<const std::uint8_t> gif, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels > kMaxPixels || gif.size() < kBlocksAt + 10)
        return false;
    if (std::memcmp(gif.data(), "GIF87a", 6) != 0 && std::memcmp(gif.data(), "GIF89a", 6) != 0)
        return false;
    if (Word(gif, 6) != width || Word(gif, 8) != height || (gif[10] & 0x87) != 0x87 ||
        !IsIdentityTable(gif, kGlobalTableAt, 256))
        return false;

    std::size_t at = kBlocksAt;
    if (gif[at] == 0x21) {
        // Only the graphic control extension, whole and without transparency.
        if (at + 8 > gif.size() || gif[at + 1] != 0xF9 || gif[at + 2] != 4 ||
            (gif[at + 3] & 1) != 0 || gif[at + 7] != 0)
            return false;
        at += 8;
    }
    if (at + 10 > gif.size() || gif[at] != 0x2C || Word(gif, at + 1) != 0 ||
        Word(gif, at + 3) != 0 || Word(gif, at + 5) != width || Word(gif, at + 7) != height)
        return false;
    const std::uint8_t packed = gif[at + 9];
    at += 10;
    std::size_t colours = 256;
    if (packed & 0x80) {
        colours = std::size_t{2} << (packed & 7);
        if (at + 3 * colours > gif.size() || !IsIdentityTable(gif, at, colours))
            return false;
        at += 3 * colours;
    }
    if (at >= gif.size())
        return false;
    const int minCodeSize = gif[at++];
    if (minCodeSize < 2 || minCodeSize > 8)
        return false;

    // The data is shorter than what is left of the GIF.
    if (m_data.size() < gif.size() - at + kPadding)
        m_data.resize(gif.size() - at + kPadding);
    m_dataBytes = 0;
    for (;;) {
        if (at >= gif.size())
            return false;
        const std::size_t n = gif[at++];
        if (n == 0)
            break;
        if (at + n > gif.size())
            return false;
        std::memcpy(m_data.data() + m_dataBytes, gif.data() + at, n);
        m_dataBytes += n;
        at += n;
    }
    std::memset(m_data.data() + m_dataBytes, 0, kPadding);
    if (m_pixels.size() < pixels + kCopySlack)
        m_pixels.resize(pixels + kCopySlack);
    if (!DecodeLzw(minCodeSize, colours, pixels))
        return false;
    // The rows stay in the data's order; Row() finds each one.
    m_width = static_cast<std::size_t>(width);
    m_interlaced = (packed & 0x40) != 0;
    m_passAt[0] = (height + 7) / 8;
    m_passAt[1] = m_passAt[0] + (height + 3) / 8;
    m_passAt[2] = m_passAt[1] + (height + 1) / 4;
    return true;
}

bool IndexedGifDecoder::DecodeLzw(int minCodeSize, std::size_t colours, std::size_t pixels)
{
    // A code's string is the previous code's string and the first index of the next one, which
    // the output already holds side by side: each code is kept as where its string was first
    // written and its length, and decoding a code copies that stretch. Literals are strings of
    // their own, so that every code in the table decodes alike.
    const std::uint8_t *from[kMaxCodes];
    std::uint16_t length[kMaxCodes];
    // A literal past the colour table (a two-colour table still has four literals) is what Qt's
    // reader makes of an index it has no colour for: white, whose blue is 255.
    std::uint8_t literals[256 + kCopySlack] = {};
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        literals[i] = static_cast<std::uint8_t>(static_cast<std::size_t>(i) < colours ? i : 255);
        from[i] = literals + i;
        length[i] = 1;
    }

    const std::uint8_t *data = m_data.data();
    const std::size_t bits = m_dataBytes * 8;
    std::size_t bit = 0;
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    bool first = true; // no code since the start or a clear code
    const std::uint8_t *prev = nullptr;
    std::uint32_t prevLength = 0;
    std::uint8_t *const out = m_pixels.data();
    std::size_t p = 0;
    bool ended = false;
    while (bit + static_cast<std::size_t>(codeSize) <= bits) {
        std::uint64_t word;
        std::memcpy(&word, data + (bit >> 3), sizeof word);
        const int code = static_cast<int>((word >> (bit & 7)) & ((1u << codeSize) - 1));
        bit += static_cast<std::size_t>(codeSize);
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        if (code == end) {
            ended = true;
            break;
        }
        std::uint32_t len;
        if (code < next) { // after a clear code, only literals are
            len = length[code];
            if (len > pixels - p)
                return false;
            CopyForward(out + p, from[code], len);
        } else if (code == next && !first && next < kMaxCodes) {
            // The string being defined: the previous one and its own first index.
            len = prevLength + 1;
            if (len > pixels - p)
                return false;
            CopyForward(out + p, prev, prevLength);
            out[p + prevLength] = prev[0];
        } else {
            return false;
        }
        if (!first && next < kMaxCodes) {
            from[next] = prev;
            length[next] = static_cast<std::uint16_t>(prevLength + 1);
            ++next;
            if (next == 1 << codeSize && codeSize < 12)
                ++codeSize;
        }
        first = false;
        prev = out + p;
        prevLength = len;
        p += len;
    }
    if (p != pixels)
        return false;
    if (ended && m_dataBytes - (bit + 7) / 8 > kMaxBytesAfterEnd)
        return false;
    return true;
}

} // namespace anigif
