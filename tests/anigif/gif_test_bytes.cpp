/*
 * Builds GIF byte streams block by block for the reader tests: a GifBytes appends each block to
 * one growing buffer and returns itself, so calls chain in file order, Header first and Trailer
 * last, with nothing checking that order. Colour tables are padded to a power of two, image rows
 * are optionally reordered into interlace passes, and LiteralLzw encodes pixels as literal codes
 * only, which SubBlocks wraps into length-prefixed sub-blocks. TestPalette and Filled supply
 * deterministic colours and uniform pixel data.
 */
#include "gif_test_bytes.h"

#include <algorithm>

namespace giftest {

namespace {

// Smallest bit count, at least 1, whose power of two holds count entries: 1 or 2 give 1, 4 gives
// 2, 5 gives 3, and 0 also gives 1.
int TableBits(std::size_t count)
{
    int bits = 1;
    while ((std::size_t{1} << bits) < count)
        ++bits;
    return bits;
}

} // namespace

// Little-endian 16-bit field; bits above 16 are dropped, so 65535 gives FF FF.
void GifBytes::Word(int value)
{
    m_data.push_back(static_cast<std::uint8_t>(value & 0xFF));
    m_data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void GifBytes::Table(const std::vector<std::uint32_t> &palette)
{
    // Pads to the full table size with black entries, e.g. three colours make four entries, 12
    // bytes, each written red, green, blue from 0xRRGGBB.
    const std::size_t count = std::size_t{1} << TableBits(palette.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = i < palette.size() ? palette[i] : 0;
        m_data.push_back(static_cast<std::uint8_t>(c >> 16));
        m_data.push_back(static_cast<std::uint8_t>(c >> 8));
        m_data.push_back(static_cast<std::uint8_t>(c));
    }
}

GifBytes &GifBytes::Header(const std::string &signature, int screenWidth, int screenHeight,
                           const std::vector<std::uint32_t> &globalPalette, int background)
{
    // The signature goes in unchanged at whatever length it has, so bad ones can be tested.
    m_data.insert(m_data.end(), signature.begin(), signature.end());
    Word(screenWidth);
    Word(screenHeight);
    if (globalPalette.empty()) {
        // With no global table the flag and size bits stay clear; otherwise the flag is set and
        // the low three bits hold bits minus one, e.g. four colours give 0xF1.
        m_data.push_back(0x70);
    } else {
        m_data.push_back(static_cast<std::uint8_t>(0xF0 | (TableBits(globalPalette.size()) - 1)));
    }
    m_data.push_back(static_cast<std::uint8_t>(background));
    // Pixel aspect ratio byte, left at 0.
    m_data.push_back(0);
    if (!globalPalette.empty())
        Table(globalPalette);
    return *this;
}

GifBytes &GifBytes::Control(int disposal, int delayCs, int transparentIndex)
{
    // Disposal is masked to three bits and shifted into bits 2 to 4; a negative transparentIndex
    // leaves the transparent flag clear and writes index 0.
    const auto packed =
        static_cast<std::uint8_t>(((disposal & 7) << 2) | (transparentIndex >= 0 ? 1 : 0));
    return ControlPacked(packed, delayCs,
                         static_cast<std::uint8_t>(transparentIndex >= 0 ? transparentIndex : 0));
}

GifBytes &GifBytes::ControlPacked(std::uint8_t packed, int delayCs, std::uint8_t transIndex)
{
    // Always 8 bytes: introducer, label, block size 4, packed, delay word, transparent index,
    // terminator.
    m_data.insert(m_data.end(), {0x21, 0xF9, 0x04, packed});
    Word(delayCs);
    m_data.push_back(transIndex);
    m_data.push_back(0);
    return *this;
}

GifBytes &GifBytes::Loop(int count, int subBlockLength)
{
    m_data.insert(m_data.end(), {0x21, 0xFF, 0x0B});
    const std::string id = "NETSCAPE2.0";
    m_data.insert(m_data.end(), id.begin(), id.end());
    // The length byte is written as given, then 1 and the count word, then zeros up to that
    // length, e.g. length 5 adds two zeros.
    m_data.push_back(static_cast<std::uint8_t>(subBlockLength));
    m_data.push_back(1);
    Word(count);
    for (int i = 3; i < subBlockLength; ++i)
        m_data.push_back(0);
    m_data.push_back(0);
    return *this;
}

GifBytes &GifBytes::Comment(const std::string &text)
{
    m_data.insert(m_data.end(), {0x21, 0xFE});
    // The whole text goes into a single sub-block followed by the terminator.
    m_data.push_back(static_cast<std::uint8_t>(text.size()));
    m_data.insert(m_data.end(), text.begin(), text.end());
    m_data.push_back(0);
    return *this;
}

GifBytes &GifBytes::Image(int left, int top, int width, int height, const Bytes &pixels,
                          const std::vector<std::uint32_t> &localPalette, bool interlaced,
                          int minCodeSize)
{
    m_data.push_back(0x2C);
    Word(left);
    Word(top);
    Word(width);
    Word(height);
    // Interlace is bit 6; a local table sets bit 7 and puts its size in the low three bits.
    std::uint8_t packed = interlaced ? 0x40 : 0;
    if (!localPalette.empty())
        packed |= static_cast<std::uint8_t>(0x80 | (TableBits(localPalette.size()) - 1));
    m_data.push_back(packed);
    if (!localPalette.empty())
        Table(localPalette);

    Bytes ordered = pixels;
    if (interlaced && width > 0) {
        ordered.clear();
        // Rows go out in four passes: every eighth from 0, every eighth from 4, every fourth from
        // 2, every second from 1, so a 5-row image gives rows 0, 4, 2, 1, 3.
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = kStart[pass]; y < height; y += kStep[pass]) {
                const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
                ordered.insert(ordered.end(), row, row + width);
            }
        }
    }
    // The code-size byte is written as passed, while the stream is built with it clamped to 2 to
    // 11, so a test can announce a size the data does not use.
    m_data.push_back(static_cast<std::uint8_t>(minCodeSize));
    const Bytes data = LiteralLzw(ordered, std::clamp(minCodeSize, 2, 11));
    m_data.insert(m_data.end(), data.begin(), data.end());
    return *this;
}

GifBytes &GifBytes::Raw(std::initializer_list<int> bytes)
{
    // Only the low byte of each value is kept.
    for (const int b : bytes)
        m_data.push_back(static_cast<std::uint8_t>(b));
    return *this;
}

GifBytes &GifBytes::Raw(const Bytes &bytes)
{
    m_data.insert(m_data.end(), bytes.begin(), bytes.end());
    return *this;
}

GifBytes &GifBytes::Trailer()
{
    m_data.push_back(0x3B);
    return *this;
}

QByteArray GifBytes::ToQByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(m_data.data()),
                      static_cast<qsizetype>(m_data.size()));
}

Bytes LiteralLzw(const Bytes &pixels, int minCodeSize)
{
    // With minimum code size 8 the clear code is 256, the end code 257, codes are 9 bits and a
    // clear comes every 253 literals; with size 2 the group is 1, so a clear precedes every pixel.
    const int clear = 1 << minCodeSize;
    const int width = minCodeSize + 1;
    // Each code after the first of a group adds a table entry; a clear before the table would
    // reach the next width keeps every code `width` bits wide.
    const int group = std::max(1, clear - 3);
    Bytes stream;
    std::uint32_t acc = 0;
    int bits = 0;
    // Packs codes least significant bit first, emitting each full byte as soon as eight bits are
    // ready.
    auto put = [&](int code) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            stream.push_back(static_cast<std::uint8_t>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int inGroup = 0;
    put(clear);
    for (const std::uint8_t p : pixels) {
        if (inGroup == group) {
            put(clear);
            inGroup = 0;
        }
        // Pixel values are masked to the code size, so with size 2 a pixel of 5 is written as 1.
        put(p & (clear - 1));
        ++inGroup;
    }
    put(clear + 1);
    // The last partial byte is padded with zero bits.
    if (bits > 0)
        stream.push_back(static_cast<std::uint8_t>(acc & 0xFF));

    return SubBlocks(stream);
}

Bytes SubBlocks(const Bytes &data)
{
    Bytes out;
    // 600 bytes become sub-blocks of 255, 255 and 90; empty data gives just the terminator.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
    return out;
}

std::vector<std::uint32_t> TestPalette(int bits, int salt)
{
    // The entry count is 2 to the power bits; salt shifts every entry so two tables of the same
    // size differ.
    std::vector<std::uint32_t> p(std::size_t{1} << bits);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto v = static_cast<std::uint32_t>(i * 17 + static_cast<std::size_t>(salt));
        p[i] = ((v * 37) & 0xFF) << 16 | ((v * 91 + 40) & 0xFF) << 8 | ((v * 13 + 200) & 0xFF);
    }
    return p;
}

Bytes Filled(int width, int height, std::uint8_t index)
{
    return Bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), index);
}

} // namespace giftest
