/*
 * Writes GIF89a data. Compress turns a block of 8-bit indices into LZW codes using a hashed string
 * table, and CodePacker packs those codes into length-prefixed sub-blocks appended straight to the
 * output. WriteGif validates a whole image first, then emits the header, the colour tables, an
 * optional loop block and each frame around that data. Callers add the zero block terminator after
 * AppendLzwImageData, since the packer emits only data sub-blocks.
 */
#include "anigif/gif_writer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace anigif {
namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kFirstWidth = 9;
constexpr int kMaxWidth = 12;
constexpr int kCodeLimit = 1 << kMaxWidth; // reaching it clears the table
// At most 3839 keys are stored between clears (codes 258 to 4096), fewer than 5003 slots, so a
// probe always ends on a match or an empty slot.
constexpr int kHashSize = 5003;            // prime, so the probe visits every slot
constexpr int kPacketMax = 254;

// Packs codes least significant bit first into sub-blocks of at most 254 bytes.
class CodePacker
{
public:
    explicit CodePacker(std::vector<std::uint8_t> &out) : m_out(out) {}

    int width = kFirstWidth;

    // Appends one code at the current width; -1 flushes the last bits and the last packet.
    void OutputCode(int code)
    {
        // A flush writes any partial byte, with its unused high bits zero, then the packet in
        // progress.
        if (code < 0) {
            if (m_bitCount > 0)
                Put(static_cast<std::uint8_t>(m_bits & 0xFF));
            m_bits = 0;
            m_bitCount = 0;
            WritePacket();
            return;
        }
        // Codes are placed above the bits already held; with under 8 held and at most 12 added, no
        // more than 19 bits of the 32-bit buffer are in use.
        m_bits |= static_cast<std::uint32_t>(code) << m_bitCount;
        m_bitCount += width;
        while (m_bitCount >= 8) {
            Put(static_cast<std::uint8_t>(m_bits & 0xFF));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }

private:
    void Put(std::uint8_t byte)
    {
        m_packet[static_cast<std::size_t>(m_packetLen++)] = byte;
        if (m_packetLen == kPacketMax)
            WritePacket();
    }

    void WritePacket()
    {
        if (m_packetLen == 0)
            return;
        // Each packet is its byte count followed by its bytes; the chain's zero terminator is left
        // to the caller.
        m_out.push_back(static_cast<std::uint8_t>(m_packetLen));
        m_out.insert(m_out.end(), m_packet.begin(), m_packet.begin() + m_packetLen);
        m_packetLen = 0;
    }

    std::vector<std::uint8_t> &m_out;
    std::uint32_t m_bits = 0; // fewer than 8 bits held between calls
    int m_bitCount = 0;
    std::array<std::uint8_t, kPacketMax> m_packet{};
    int m_packetLen = 0;
};

// The string table: key = prefix + pixel * 4096 in `keys`, its code in `codes`; -1 is empty.
struct CodeHash
{
    std::array<std::int32_t, kHashSize> keys;
    std::array<std::int32_t, kHashSize> codes;

    void Clear() { keys.fill(-1); }
};

void PutText(std::vector<std::uint8_t> &out, std::string_view text)
{
    for (const char c : text)
        out.push_back(static_cast<std::uint8_t>(c));
}

// Bits of the smallest colour table (at least 2 entries) that holds `colours`.
int TableBits(std::size_t colours)
{
    // Starts at 1 so that even a single colour gets a 2-entry table; e.g. 3 colours give 2 bits (4
    // entries), and 256 give 8.
    int bits = 1;
    while ((std::size_t{1} << bits) < colours)
        ++bits;
    return bits;
}

void PutColourTable(std::vector<std::uint8_t> &out, const std::vector<std::uint32_t> &palette,
                    int bits)
{
    const std::size_t entries = std::size_t{1} << bits;
    for (std::size_t i = 0; i < entries; ++i) {
        // Entries past the palette are written black.
        const std::uint32_t colour = i < palette.size() ? palette[i] : 0;
        out.push_back(static_cast<std::uint8_t>((colour >> 16) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((colour >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>(colour & 0xFF));
    }
}

bool In16Bits(int value)
{
    return value >= 0 && value <= 0xFFFF;
}

bool FrameIsWritable(const GifWriterFrame &frame, int globalBits)
{
    if (!In16Bits(frame.left) || !In16Bits(frame.top) || !In16Bits(frame.width) ||
        !In16Bits(frame.height) || !In16Bits(frame.delayCs))
        return false;
    if (frame.disposal < 0 || frame.disposal > 7)
        return false;
    if (frame.transparentIndex < -1 || frame.transparentIndex > 255)
        return false;
    if (frame.localPalette.size() > 256)
        return false;
    if (frame.pixels.size() !=
        static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height))
        return false;
    // Pixels are checked against the table they will index: the local one when given, else the
    // global one; e.g. a 3-colour local table (4 entries) refuses any index of 4 or more.
    const int bits = frame.localPalette.empty() ? globalBits : TableBits(frame.localPalette.size());
    const int limit = 1 << bits;
    return std::all_of(frame.pixels.begin(), frame.pixels.end(),
                       [limit](std::uint8_t index) { return index < limit; });
}

void Compress(const std::uint8_t *topLeft, std::size_t width, std::size_t height,
              std::ptrdiff_t stride, std::vector<std::uint8_t> &out)
{
    CodePacker packer(out);
    // Every stream starts with a clear code, even an empty one, which is then just clear and end.
    packer.OutputCode(kClearCode);
    if (width == 0 || height == 0 || topLeft == nullptr) {
        packer.OutputCode(kEndCode);
        packer.OutputCode(-1);
        return;
    }

    const auto hash = std::make_unique<CodeHash>();
    hash->Clear();
    int nextFree = kFirstFreeCode;
    // maxCode is the largest code the current width can carry; a new code above it widens the
    // later output by one bit.
    int maxCode = (1 << packer.width) - 1;
    // The first pixel seeds the prefix, so row 0 is read from column 1.
    int prefix = topLeft[0];

    for (std::size_t y = 0; y < height; ++y) {
        // Rows are reached through the stride, which may be negative or wider than the width; the
        // pixels are coded as one continuous run with no break at row ends.
        const std::uint8_t *row = topLeft + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::size_t x = (y == 0 ? 1 : 0); x < width; ++x) {
            const int c = row[x];
            // E.g. prefix 65 and pixel 3 give key 65 + 3 * 4096 = 12353 and start slot (3 << 4) ^
            // 65 = 113; the slot never exceeds 4095, so it stays inside the table.
            const std::int32_t key = prefix + (c << kMaxWidth);
            int i = (c << 4) ^ prefix;
            if (hash->keys[static_cast<std::size_t>(i)] != key &&
                hash->keys[static_cast<std::size_t>(i)] != -1) {
                // On a collision the probe steps back by 5003 - i, wrapping below zero; slot 0
                // steps by 1.
                const int step = i == 0 ? 1 : kHashSize - i;
                do {
                    i -= step;
                    if (i < 0)
                        i += kHashSize;
                } while (hash->keys[static_cast<std::size_t>(i)] != key &&
                         hash->keys[static_cast<std::size_t>(i)] != -1);
            }
            const auto slot = static_cast<std::size_t>(i);
            // A known string only grows the prefix; no code is output.
            if (hash->keys[slot] == key) {
                prefix = hash->codes[slot];
                continue;
            }

            // Otherwise the longest known string goes out, the pixel starts a new one, and prefix
            // + pixel is entered as the next code.
            packer.OutputCode(prefix);
            prefix = c;
            const int code = nextFree;
            hash->keys[slot] = key;
            hash->codes[slot] = code;
            // The width grows after the code that needs it is stored, in step with a decoder that
            // adds each entry one code later; e.g. storing code 512 at width 9 moves the output to
            // 10 bits.
            if (code > maxCode) {
                // At 4096 a clear code is written at 12 bits, and the table, the width and the
                // next code all start over.
                if (code == kCodeLimit) {
                    packer.OutputCode(kClearCode);
                    hash->Clear();
                    packer.width = kFirstWidth;
                    nextFree = kFirstFreeCode;
                } else {
                    ++packer.width;
                    ++nextFree;
                }
                maxCode = (1 << packer.width) - 1;
            } else {
                ++nextFree;
            }
        }
    }

    packer.OutputCode(prefix);
    // On reading the last prefix a decoder adds the string assigned last; when that fills the
    // current width it reads the end code one bit wider, so the end code is written that wide.
    if (nextFree > maxCode && packer.width < kMaxWidth)
        ++packer.width;
    packer.OutputCode(kEndCode);
    packer.OutputCode(-1);
}

} // namespace

void AppendLzwImageData(const std::uint8_t *topLeft, int width, int height, std::ptrdiff_t stride,
                        std::vector<std::uint8_t> &out)
{
    // Negative sizes become 0, which Compress writes as an empty stream.
    Compress(topLeft, width > 0 ? static_cast<std::size_t>(width) : 0,
             height > 0 ? static_cast<std::size_t>(height) : 0, stride, out);
}

void AppendLzwImageData(std::span<const std::uint8_t> pixels, std::vector<std::uint8_t> &out)
{
    // One row, so the stride is never used.
    Compress(pixels.data(), pixels.size(), 1, 0, out);
}

std::vector<std::uint8_t> WriteGif(const GifWriterImage &image)
{
    if (image.width < 1 || image.width > 0xFFFF || image.height < 1 || image.height > 0xFFFF)
        return {};
    if (image.palette.empty() || image.palette.size() > 256)
        return {};
    if (image.backgroundIndex < 0 || image.backgroundIndex > 255)
        return {};
    // -1 leaves out the loop block; 0..65535 is written as the stored count.
    if (image.loopCount < -1 || image.loopCount > 0xFFFF)
        return {};
    const int globalBits = TableBits(image.palette.size());
    std::size_t pixelTotal = 0;
    for (const GifWriterFrame &frame : image.frames) {
        if (!FrameIsWritable(frame, globalBits))
            return {};
        pixelTotal += frame.pixels.size();
    }

    std::vector<std::uint8_t> out;
    // A capacity hint of 800 bytes for the header and tables plus 1.5 bytes a pixel; the vector
    // still grows past it when needed.
    out.reserve(800 + pixelTotal + pixelTotal / 2);
    PutText(out, "GIF89a");
    AppendLe16(out, image.width);
    AppendLe16(out, image.height);
    // Global table present, colour resolution 8 bits, not sorted.
    out.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | (globalBits - 1)));
    out.push_back(static_cast<std::uint8_t>(image.backgroundIndex));
    out.push_back(0); // pixel aspect ratio
    PutColourTable(out, image.palette, globalBits);

    if (image.loopCount >= 0) {
        // The application block: an 11-byte identifier, then a 3-byte sub-block holding id 1 and
        // the 16-bit loop count, then the terminator.
        out.insert(out.end(), {0x21, 0xFF, 0x0B});
        PutText(out, "NETSCAPE2.0");
        out.insert(out.end(), {0x03, 0x01});
        AppendLe16(out, image.loopCount);
        out.push_back(0);
    }

    for (const GifWriterFrame &frame : image.frames) {
        const bool transparent = frame.transparentIndex >= 0;
        // The graphic control extension is left out when it would carry only default values.
        if (frame.delayCs != 0 || frame.disposal != 0 || transparent) {
            out.insert(out.end(), {0x21, 0xF9, 0x04});
            // Disposal sits in bits 2..4 and the transparent flag in bit 0; e.g. disposal 2 with
            // transparency gives 0x09.
            out.push_back(static_cast<std::uint8_t>((frame.disposal << 2) | (transparent ? 1 : 0)));
            AppendLe16(out, frame.delayCs);
            out.push_back(static_cast<std::uint8_t>(transparent ? frame.transparentIndex : 0));
            out.push_back(0);
        }
        out.push_back(0x2C);
        AppendLe16(out, frame.left);
        AppendLe16(out, frame.top);
        AppendLe16(out, frame.width);
        AppendLe16(out, frame.height);
        if (frame.localPalette.empty()) {
            out.push_back(0);
        } else {
            const int bits = TableBits(frame.localPalette.size());
            // E.g. 5 local colours give 3 bits, the flag byte 0x82 and an 8-entry table.
            out.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1)));
            PutColourTable(out, frame.localPalette, bits);
        }
        out.push_back(8); // minimum code size
        // Frame pixels are packed rows, so the stride is the frame's width.
        AppendLzwImageData(frame.pixels.data(), frame.width, frame.height, frame.width, out);
        out.push_back(0); // block terminator
    }
    out.push_back(0x3B);
    return out;
}

} // namespace anigif
