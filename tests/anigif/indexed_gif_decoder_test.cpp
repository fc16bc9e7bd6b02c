// The indexed decoder against Qt's GIF reader on the same one-frame GIFs: where it takes a GIF,
// its indices must be the blue channel of Qt's decoding (and the encoded pixels), on streams
// that fill the code table, that never clear it, that lack the leading clear code or the end
// code, with literals past a small colour table, and on every damaged variant of a few streams.
// Interlaced images are checked against giflib's decoding, and against Qt's reader where it
// places their rows right.
#include "anigif/indexed_gif_decoder.h"

#include "gif_test_bytes.h"
#include "gif_tools.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using giftest::Bytes;
using giftest::SubBlocks;

// A plain LZW encoder (longest match, table up to 4096 codes), independent of the decoder. It
// gives the code stream, which SubBlocks packs.
struct LzwOptions
{
    bool clearWhenFull = true; // else the full table is kept and codes stay 12 bits wide
    bool endCode = true;
    bool leadingClear = true; // a decoder starts as after a clear code, so it may be left out
};

Bytes EncodeLzw(const Bytes &pixels, int minCodeSize, LzwOptions options = {})
{
    const int clear = 1 << minCodeSize;
    int size = minCodeSize + 1;
    int next = clear + 2;
    std::map<std::pair<int, int>, int> table;
    Bytes data;
    std::uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        bits += size;
        for (; bits >= 8; bits -= 8, acc >>= 8)
            data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
    };
    // The decoder defines each code one code later than the encoder, so it widens its codes at
    // the encoder's next entry: count that entry before the end code as well.
    auto grow = [&] {
        if (next < 4096 && ++next > 1 << size && size < 12)
            ++size;
    };
    if (options.leadingClear)
        put(clear);
    int w = -1;
    for (const std::uint8_t c : pixels) {
        if (w < 0) {
            w = c;
            continue;
        }
        const auto found = table.find({w, c});
        if (found != table.end()) {
            w = found->second;
            continue;
        }
        put(w);
        if (next < 4096)
            table[{w, c}] = next;
        grow();
        if (next == 4096 && options.clearWhenFull) {
            put(clear);
            table.clear();
            size = minCodeSize + 1;
            next = clear + 2;
        }
        w = c;
    }
    if (w >= 0) {
        put(w);
        grow();
    }
    if (options.endCode)
        put(clear + 1);
    if (bits > 0)
        data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
    return data;
}

void PutLe16(Bytes &b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutIdentityTable(Bytes &b, int count)
{
    for (int i = 0; i < count; ++i) {
        b.push_back(0);
        b.push_back(0);
        b.push_back(static_cast<std::uint8_t>(i));
    }
}

// A one-frame GIF as the frame builder writes them: screen and image of one size at (0, 0),
// identity tables, optionally a graphic control extension and a local table of `localBits`.
struct OneFrameSpec
{
    int width = 0, height = 0;
    int minCodeSize = 8;
    int localBits = 0;
    bool control = false;
    bool interlaced = false;
};

Bytes MakeOneFrameGif(const OneFrameSpec &f, const Bytes &data)
{
    Bytes g{'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(g, f.width);
    PutLe16(g, f.height);
    g.insert(g.end(), {0xF7, 0, 0});
    PutIdentityTable(g, 256);
    if (f.control)
        g.insert(g.end(), {0x21, 0xF9, 4, 0x08, 5, 0, 0, 0});
    g.push_back(0x2C);
    PutLe16(g, 0);
    PutLe16(g, 0);
    PutLe16(g, f.width);
    PutLe16(g, f.height);
    g.push_back(static_cast<std::uint8_t>((f.localBits ? 0x80 | (f.localBits - 1) : 0) |
                                          (f.interlaced ? 0x40 : 0)));
    if (f.localBits)
        PutIdentityTable(g, 1 << f.localBits);
    g.push_back(static_cast<std::uint8_t>(f.minCodeSize));
    const Bytes blocks = SubBlocks(data);
    g.insert(g.end(), blocks.begin(), blocks.end());
    g.push_back(0x3B);
    return g;
}

// Qt's reading of the GIF as indices: the blue channel under the identity palette.
std::optional<Bytes> QtIndices(const Bytes &gif)
{
    QImage image = QImage::fromData(gif.data(), static_cast<int>(gif.size()), "GIF");
    if (image.isNull())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_RGB32);
    Bytes out;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out.push_back(static_cast<std::uint8_t>(qBlue(row[x])));
    }
    return out;
}

std::optional<Bytes> OurIndices(anigif::IndexedGifDecoder &decoder, const Bytes &gif, int w, int h)
{
    if (!decoder.Decode(gif, w, h))
        return std::nullopt;
    Bytes out;
    for (int y = 0; y < h; ++y)
        out.insert(out.end(), decoder.Row(y), decoder.Row(y) + w);
    return out;
}

// The decoder takes the GIF and answers as Qt's reader does.
void ExpectTakenAsQt(anigif::IndexedGifDecoder &decoder, const Bytes &gif, int w, int h)
{
    const std::optional<Bytes> ours = OurIndices(decoder, gif, w, h);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours, QtIndices(gif));
}

// The rows of a `width`-wide image in the order an interlaced image stores them: every 8th row
// from row 0, every 8th from row 4, every 4th from row 2, every 2nd from row 1.
Bytes Interlace(const Bytes &pixels, int width)
{
    constexpr std::size_t kStart[] = {0, 4, 2, 1};
    constexpr std::size_t kStep[] = {8, 8, 4, 2};
    const auto w = static_cast<std::size_t>(width);
    const std::size_t height = pixels.size() / w;
    Bytes out;
    for (int pass = 0; pass < 4; ++pass) {
        for (std::size_t y = kStart[pass]; y < height; y += kStep[pass])
            out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(y * w),
                       pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * w));
    }
    return out;
}

// Pixels of `colours` values with some structure and some noise, so that strings of every
// length occur and a large image fills the code table.
Bytes TestPixels(int w, int h, int colours, unsigned seed)
{
    Bytes p;
    unsigned s = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            const int v = (x / 7 + y / 5) % 3 == 0 ? static_cast<int>(s >> 16) : (x + y) / 9;
            p.push_back(static_cast<std::uint8_t>(v % colours));
        }
    }
    return p;
}

struct CleanCase
{
    const char *name;
    OneFrameSpec frame;
    Bytes pixels;
    LzwOptions lzw;
    Bytes expected; // empty: the pixels themselves
};

void PrintTo(const CleanCase &c, std::ostream *os)
{
    *os << c.name;
}

std::vector<CleanCase> CleanCases()
{
    std::vector<CleanCase> cases;
    const Bytes big = TestPixels(200, 150, 256, 7);
    cases.push_back({"full table cleared", {200, 150}, big, {}, {}});
    cases.push_back({"full table kept", {200, 150}, big, {false, true}, {}});
    cases.push_back({"one long run", {300, 40}, Bytes(12000, 9), {}, {}});
    cases.push_back({"no end code", {64, 48}, TestPixels(64, 48, 256, 3), {true, false}, {}});
    cases.push_back({"graphic control", {33, 17, 8, 0, true}, TestPixels(33, 17, 256, 5), {}, {}});
    for (int bits = 2; bits <= 8; ++bits) {
        cases.push_back(
            {"min code size", {41, 23, bits}, TestPixels(41, 23, 1 << bits, bits), {}, {}});
    }
    cases.push_back({"one pixel", {1, 1, 2}, Bytes{3}, {}, {}});
    // A decoder starts as after a clear code: streams without the leading one.
    const LzwOptions noClear{true, true, false};
    cases.push_back({"no leading clear, full table cleared", {200, 150}, big, noClear, {}});
    cases.push_back(
        {"no leading clear, full table kept", {200, 150}, big, {false, true, false}, {}});
    cases.push_back({"no leading clear, no end code",
                     {64, 48},
                     TestPixels(64, 48, 256, 3),
                     {true, false, false},
                     {}});
    cases.push_back(
        {"no leading clear, min code size 2", {41, 23, 2}, TestPixels(41, 23, 4, 2), noClear, {}});
    cases.push_back({"no leading clear, one pixel", {1, 1, 2}, Bytes{3}, noClear, {}});
    // Qt's reader has no colour for a literal past a local table and makes it white.
    Bytes beyond = TestPixels(16, 16, 256, 11);
    Bytes white = beyond;
    for (auto &v : white)
        v = v < 16 ? v : 255;
    cases.push_back({"literals past a 16-colour table", {16, 16, 8, 4}, beyond, {}, white});
    const Bytes twoColour{0, 1, 2, 3, 1, 0, 3, 3};
    cases.push_back({"literals past a 2-colour table",
                     {4, 2, 2, 1},
                     twoColour,
                     {},
                     {0, 1, 255, 255, 1, 0, 255, 255}});
    return cases;
}

class CleanStream : public testing::TestWithParam<CleanCase>
{};

TEST_P(CleanStream, IsTakenAndDecodesAsQtDoes)
{
    const CleanCase &c = GetParam();
    const Bytes gif = MakeOneFrameGif(c.frame, EncodeLzw(c.pixels, c.frame.minCodeSize, c.lzw));
    const std::optional<Bytes> qt = QtIndices(gif);
    ASSERT_TRUE(qt.has_value());
    EXPECT_EQ(*qt, c.expected.empty() ? c.pixels : c.expected) << "the fixture itself";
    anigif::IndexedGifDecoder decoder;
    const std::optional<Bytes> ours = OurIndices(decoder, gif, c.frame.width, c.frame.height);
    ASSERT_TRUE(ours.has_value()) << "a well-formed stream must not need Qt's reader";
    EXPECT_EQ(*ours, *qt);
}

INSTANTIATE_TEST_SUITE_P(IndexedGifDecoder, CleanStream, testing::ValuesIn(CleanCases()));

// Every cut of the data and every byte changed three ways: whatever the decoder takes must be
// what Qt makes of it. Damage is refused often enough for Qt's reader to decide those.
TEST(IndexedGifDecoder, DamagedStreamsAreTakenOnlyWhereQtAgrees)
{
    struct Stream
    {
        OneFrameSpec frame;
        Bytes pixels;
        LzwOptions lzw;
    };
    const std::vector<Stream> streams = {
        {{24, 16, 4}, TestPixels(24, 16, 16, 1), {}},
        {{30, 20, 8, 5}, TestPixels(30, 20, 64, 2), {}},
        {{9, 7, 2, 0, true}, TestPixels(9, 7, 4, 3), {true, false}},
        // Interlaced, of a height whose rows Qt's reader places right.
        {{13, 11, 8, 0, false, true},
         Interlace(TestPixels(13, 11, 32, 4), 13),
         {true, true, false}},
    };
    anigif::IndexedGifDecoder decoder;
    int taken = 0, refused = 0;
    auto check = [&](const Bytes &gif, const OneFrameSpec &f, const std::string &what) {
        const std::optional<Bytes> ours = OurIndices(decoder, gif, f.width, f.height);
        if (!ours) {
            ++refused;
            return;
        }
        ++taken;
        const std::optional<Bytes> qt = QtIndices(gif);
        ASSERT_TRUE(qt.has_value()) << what;
        ASSERT_EQ(*ours, *qt) << what;
    };
    for (const Stream &s : streams) {
        const Bytes data = EncodeLzw(s.pixels, s.frame.minCodeSize, s.lzw);
        for (std::size_t n = 0; n < data.size(); ++n) {
            const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
            check(MakeOneFrameGif(s.frame, cut), s.frame, "cut at " + std::to_string(n));
        }
        const Bytes gif = MakeOneFrameGif(s.frame, data);
        const std::size_t descriptorAt = 13 + 768 + (s.frame.control ? 8 : 0);
        for (std::size_t i = descriptorAt; i + 1 < gif.size(); ++i) {
            for (const std::uint8_t mask : {0x01, 0x80, 0xFF}) {
                Bytes bad = gif;
                bad[i] ^= mask;
                check(bad, s.frame, "byte " + std::to_string(i) + " ^ " + std::to_string(mask));
            }
        }
    }
    EXPECT_GT(taken, 100);
    EXPECT_GT(refused, 100);
}

// What Qt's reader decides for itself: pixels it leaves unwritten or ignores, and codes it may
// read again long after the end code.
TEST(IndexedGifDecoder, LeavesShortOverlongAndTrailingImagesToQt)
{
    anigif::IndexedGifDecoder decoder;
    const Bytes pixels = TestPixels(12, 10, 256, 4);
    const Bytes fewer(pixels.begin(), pixels.end() - 1);
    EXPECT_FALSE(decoder.Decode(MakeOneFrameGif({12, 10}, EncodeLzw(fewer, 8)), 12, 10));
    Bytes more = pixels;
    more.push_back(1);
    EXPECT_FALSE(decoder.Decode(MakeOneFrameGif({12, 10}, EncodeLzw(more, 8)), 12, 10));
    // Codes of 3 bits for a two-pixel image: a clear code after the pixels is harmless, a
    // literal after it is a pixel too many.
    auto pack = [](std::initializer_list<int> codes) {
        Bytes data;
        std::uint32_t acc = 0;
        int bits = 0;
        for (const int code : codes) {
            acc |= static_cast<std::uint32_t>(code) << bits;
            bits += 3;
        }
        for (; bits > 0; bits -= 8, acc >>= 8)
            data.push_back(static_cast<std::uint8_t>(acc & 0xFF));
        return data;
    };
    const OneFrameSpec two{2, 1, 2};
    ExpectTakenAsQt(decoder, MakeOneFrameGif(two, pack({4, 1, 2, 4, 5})), 2, 1);
    // Data after the end code is skipped, but after some 4096 bytes Qt's reader reads codes
    // again.
    for (const std::size_t after : {std::size_t{10}, std::size_t{5000}}) {
        Bytes data = EncodeLzw(pixels, 8);
        data.insert(data.end(), after, 0xA5);
        const Bytes gif = MakeOneFrameGif({12, 10}, data);
        if (after < 1000)
            ExpectTakenAsQt(decoder, gif, 12, 10);
        else
            EXPECT_FALSE(decoder.Decode(gif, 12, 10));
    }
    // A first code after a clear code that is not a literal: Qt's reader takes it as an index.
    EXPECT_FALSE(decoder.Decode(MakeOneFrameGif(two, pack({4, 6, 1, 5})), 2, 1));
    EXPECT_FALSE(decoder.Decode(MakeOneFrameGif(two, pack({4, 1, 4, 6, 5})), 2, 1));
    anigif::IndexedGifDecoder fresh; // a pixel buffer only as large as this image
    EXPECT_FALSE(fresh.Decode(MakeOneFrameGif(two, pack({4, 1, 2, 4, 3, 5})), 2, 1));
    EXPECT_FALSE(decoder.Decode(MakeOneFrameGif({12, 10}, EncodeLzw(pixels, 8)), 12, 11))
        << "wrong size";
    ExpectTakenAsQt(decoder, MakeOneFrameGif({12, 10}, EncodeLzw(pixels, 8)), 12, 10);
}

// giflib's decoding of a one-frame GIF (gifbuild's dump), row by row from the top.
std::optional<Bytes> GiflibIndices(const Bytes &gif, const QString &dir)
{
    const QString path = QDir(dir).filePath("one.gif");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char *>(gif.data()), static_cast<qint64>(gif.size())) !=
            static_cast<qint64>(gif.size()))
        return std::nullopt;
    f.close();
    const giftest::ToolResult dump = giftest::RunTool("gifbuild", {"-d", path}, dir);
    EXPECT_TRUE(dump.ok) << dump.error.toStdString();
    QString error;
    auto images = giftest::ParseGifbuildDump(dump.out, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    if (images.size() != 1)
        return std::nullopt;
    return std::move(images[0].indices);
}

// Interlaced images of every height to 17, so every layout of the four passes, against giflib.
// Qt's reader puts the rows of images 3 and 4 rows high in the wrong place (the 2 x 3 image
// below shows as [0 0] [0 0] [3 1]); it must agree at every other height.
TEST(IndexedGifDecoder, PlacesInterlacedRowsAsGiflibDoes)
{
    struct Shape
    {
        int width, height, minCodeSize;
        LzwOptions lzw;
        Bytes pixels; // empty: made up, with rows that differ
    };
    std::vector<Shape> shapes;
    for (int h = 1; h <= 17; ++h)
        shapes.push_back({6, h, 8, {}, {}});
    shapes.push_back({2, 3, 2, {}, {0, 0, 3, 1, 3, 1}});
    shapes.push_back({37, 29, 4, {true, false, false}, {}});
    shapes.push_back({200, 150, 8, {}, {}}); // the table fills and is cleared
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    anigif::IndexedGifDecoder decoder;
    for (Shape &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        const int colours = 1 << s.minCodeSize;
        if (s.pixels.empty()) {
            s.pixels = TestPixels(s.width, s.height, colours, static_cast<unsigned>(s.height));
            for (int y = 0; y < s.height; ++y)
                s.pixels[static_cast<std::size_t>(y * s.width)] =
                    static_cast<std::uint8_t>(y % colours);
        }
        OneFrameSpec frame{s.width, s.height, s.minCodeSize};
        frame.interlaced = true;
        const Bytes gif =
            MakeOneFrameGif(frame, EncodeLzw(Interlace(s.pixels, s.width), s.minCodeSize, s.lzw));
        const std::optional<Bytes> giflib = GiflibIndices(gif, dir.path());
        ASSERT_EQ(giflib, s.pixels) << "the fixture itself";
        EXPECT_EQ(OurIndices(decoder, gif, s.width, s.height), giflib);
        if (s.height != 3 && s.height != 4) {
            EXPECT_EQ(QtIndices(gif), giflib);
        }
    }
}

} // namespace
