#pragma once
// Hand-made GIF files for the cases no encoder writes: a small writer of the format's blocks,
// with an LZW stream that never lets a code grow past the first width (a clear code before the
// table would grow), so it stays independent of the code under test.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace giftest {

using Bytes = std::vector<std::uint8_t>;

class GifBytes
{
public:
    // Signature (any 6 bytes), logical screen, and the global table (none when empty).
    GifBytes &Header(const std::string &signature, int screenWidth, int screenHeight,
                     const std::vector<std::uint32_t> &globalPalette, int background = 0);
    // A graphic control extension.
    GifBytes &Control(int disposal, int delayCs, int transparentIndex = -1);
    GifBytes &ControlPacked(std::uint8_t packed, int delayCs, std::uint8_t transIndex = 0);
    // A NETSCAPE2.0 loop extension; `subBlockLength` other than 3 makes an odd one.
    GifBytes &Loop(int count, int subBlockLength = 3);
    GifBytes &Comment(const std::string &text);
    // An image: descriptor, optional local table, LZW data of `pixels`.
    GifBytes &Image(int left, int top, int width, int height, const Bytes &pixels,
                    const std::vector<std::uint32_t> &localPalette = {}, bool interlaced = false,
                    int minCodeSize = 8);
    GifBytes &Raw(std::initializer_list<int> bytes);
    GifBytes &Raw(const Bytes &bytes);
    GifBytes &Trailer();

    const Bytes &Data() const { return m_data; }
    std::size_t Size() const { return m_data.size(); }
    QByteArray ToQByteArray() const;

private:
    void Word(int value);
    void Table(const std::vector<std::uint32_t> &palette);
    Bytes m_data;
};

// Sub-blocks of an LZW stream of `pixels` with minimum code size `minCodeSize`.
Bytes LiteralLzw(const Bytes &pixels, int minCodeSize);

// `data` as sub-blocks of up to 255 bytes, and the terminator.
Bytes SubBlocks(const Bytes &data);

// Palettes of 2^bits colours: colour i = (i * 17 + salt) spread over red, green and blue.
std::vector<std::uint32_t> TestPalette(int bits, int salt = 0);

Bytes Filled(int width, int height, std::uint8_t index);

} // namespace giftest
