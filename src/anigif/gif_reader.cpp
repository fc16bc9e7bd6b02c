#include "anigif/gif_reader.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace anigif {

namespace {

// The reader's "End of File": a read that needs bytes past the end. It ends the parse and
// never leaves ParseGifBlocks.
struct EndOfFile
{};

class GifByteReader
{
public:
    explicit GifByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Pos() const { return m_pos; }
    void SetPos(std::size_t pos) { m_pos = pos; }
    std::size_t Size() const { return m_bytes.size(); }

    std::uint8_t ReadGifByte()
    {
        if (m_pos >= m_bytes.size())
            throw EndOfFile{};
        return m_bytes[m_pos++];
    }

    int ReadGifWord()
    {
        if (m_pos + 2 > m_bytes.size())
            throw EndOfFile{};
        const int word = m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8);
        m_pos += 2;
        return word;
    }

    // n bytes from the read position. When fewer remain the result is n zero bytes and the
    // position stays; a count of 0 is an error, like an empty buffer in the original reader.
    const std::vector<std::uint8_t> &ReadGifBytes(int n)
    {
        if (n <= 0)
            throw EndOfFile{};
        const auto count = static_cast<std::size_t>(n);
        if (m_bytes.size() - std::min(m_pos, m_bytes.size()) < count) {
            m_readBuf.assign(count, 0);
            return m_readBuf;
        }
        m_readBuf.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos),
                         m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos + count));
        m_pos += count;
        return m_readBuf;
    }

    // 2^bits colours of three bytes each (red, green, blue).
    void ReadColorTable(GifPalette &palette, int bits)
    {
        const std::size_t count = std::size_t{1} << bits;
        if (m_pos + 3 * count > m_bytes.size())
            throw EndOfFile{};
        palette.Colors.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t *rgb = &m_bytes[m_pos + 3 * i];
            palette.Colors[i] =
                (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
        }
        m_pos += 3 * count;
    }

    // Skips a chain of sub-blocks and its terminator. Returns false when the chain runs off
    // the end of the data, so that no block is taken to end past the bytes.
    bool SkipSubBlocks()
    {
        while (m_pos < m_bytes.size()) {
            const std::uint8_t n = m_bytes[m_pos];
            if (n == 0) {
                ++m_pos;
                return true;
            }
            m_pos += std::size_t{n} + 1;
        }
        m_pos = m_bytes.size();
        return false;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    std::vector<std::uint8_t> m_readBuf;
};

bool IsGifSignature(const std::vector<std::uint8_t> &six)
{
    char text[7] = {};
    for (int i = 0; i < 6; ++i)
        text[i] = static_cast<char>(std::tolower(six[static_cast<std::size_t>(i)]));
    return std::strcmp(text, "gif89a") == 0 || std::strcmp(text, "gif87a") == 0;
}

bool IsNetscapeId(const std::vector<std::uint8_t> &id)
{
    static constexpr char kId[] = "NETSCAPE2.0";
    if (id.size() != sizeof kId - 1)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (std::toupper(id[i]) != kId[i])
            return false;
    }
    return true;
}

// Parses into `out`; returns the frames completed. Throws EndOfFile.
int Parse(GifByteReader &r, GifIndex &out, bool &noColourTable)
{
    if (!IsGifSignature(r.ReadGifBytes(6)))
        return 0;

    // Logical screen descriptor: only the packed byte matters; the screen size, background
    // index and aspect ratio are not used.
    r.SetPos(10);
    const std::uint8_t screenPacked = r.ReadGifByte();
    r.SetPos(13);
    int curPal = 0; // number of local colour tables read so far
    out.Palettes.resize(1);
    const bool hasGlobal = (screenPacked & 0x80) != 0;
    if (hasGlobal)
        r.ReadColorTable(out.Palettes[0], (screenPacked & 7) + 1);

    int frames = 0;
    GifFrame pending;
    for (;;) {
        const std::uint8_t introducer = r.ReadGifByte();
        if (introducer == 0x00)
            continue; // stray zero bytes between blocks
        if (introducer == 0x21) {
            const std::size_t extStart = r.Pos() - 1;
            const std::uint8_t label = r.ReadGifByte();
            if (label == 0xFF) {
                const int n = r.ReadGifByte();
                if (IsNetscapeId(r.ReadGifBytes(n))) {
                    if (r.ReadGifByte() == 3) {
                        r.ReadGifByte(); // sub-block id
                        out.Info.Loops = r.ReadGifWord();
                        out.HasLoops = true;
                    } else {
                        r.SetPos(r.Pos() - 1);
                    }
                }
                r.SkipSubBlocks();
            } else if (label == 0xF9) {
                pending = GifFrame{};
                pending.Offset = static_cast<int>(extStart);
                r.ReadGifByte(); // block size, assumed 4
                const std::uint8_t packed = r.ReadGifByte();
                int disposal = (packed >> 2) & 7;
                if (disposal > 3 || (disposal == 3 && frames == 0))
                    disposal = 0;
                pending.Disposal = static_cast<std::uint8_t>(disposal);
                pending.DelayMs = r.ReadGifWord() * 10;
                pending.Transparent = packed & 1;
                if (pending.Transparent)
                    pending.TransIndex = r.ReadGifByte();
                else
                    r.SetPos(extStart + 7);
                r.SkipSubBlocks();
            } else {
                r.SkipSubBlocks();
            }
            continue;
        }
        if (introducer != 0x2C)
            break; // the trailer, or anything that is not a block

        GifBlock block;
        block.BlockStart = static_cast<int>(r.Pos() - 1);
        GifFrame frame = pending;
        if (frame.Offset < 0)
            frame.Offset = block.BlockStart;
        frame.Left = r.ReadGifWord();
        frame.Top = r.ReadGifWord();
        frame.Width = r.ReadGifWord();
        frame.Height = r.ReadGifWord();
        const std::uint8_t packed = r.ReadGifByte();
        if (packed & 0x80) {
            frame.PalIndex = curPal + 1;
            GifPalette local;
            r.ReadColorTable(local, (packed & 7) + 1);
            out.Palettes.resize(static_cast<std::size_t>(frame.PalIndex) + 1);
            out.Palettes[static_cast<std::size_t>(frame.PalIndex)] = std::move(local);
            curPal = frame.PalIndex;
        } else if (!hasGlobal) {
            noColourTable = true;
            return 0;
        }
        r.ReadGifByte(); // LZW minimum code size
        // An image whose data chain does not end inside the file is not a frame.
        if (!r.SkipSubBlocks())
            throw EndOfFile{};

        ++frames;
        block.BlockSize = static_cast<int>(r.Pos()) - block.BlockStart;
        out.Frames.push_back(frame);
        out.Blocks.push_back(block);
        out.Info.Width = std::max(out.Info.Width, frame.Left + frame.Width);
        out.Info.Height = std::max(out.Info.Height, frame.Top + frame.Height);
        pending = GifFrame{}; // a graphic control extension applies to the next image only
    }
    return frames;
}

} // namespace

int ParseGifBlocks(std::span<const std::uint8_t> bytes, GifIndex &out) noexcept
{
    out = GifIndex{};
    if (static_cast<std::int64_t>(bytes.size()) > kMaxGifBytes)
        return 0;
    GifByteReader reader(bytes);
    bool noColourTable = false;
    int frames = 0;
    try {
        frames = Parse(reader, out, noColourTable);
    } catch (const EndOfFile &) {
        frames = static_cast<int>(out.Frames.size());
    } catch (const std::bad_alloc &) {
        frames = 0;
    }
    if (noColourTable)
        frames = 0;
    out.Frames.resize(static_cast<std::size_t>(frames));
    out.Blocks.resize(static_cast<std::size_t>(frames));
    return frames;
}

} // namespace anigif
