// The GIF writer, checked against independent decoders: giflib, Pillow, ImageMagick, gifsicle
// and Qt's reader, plus a strict reader of the LZW code stream.
#include "anigif/gif_writer.h"
#include "gif_writer_test_tools.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using anigif::AppendLzwImageData;
using anigif::GifWriterFrame;
using anigif::GifWriterImage;
using anigif::WriteGif;
using namespace anigif_test;

// Draws `count` indices uniformly from 0 to limit - 1. A fixed seed gives every run the same
// pixels, so a failure can be reproduced. `limit` must be at least 1 and at most 256 for the
// values to fit a byte.
std::vector<std::uint8_t> RandomIndices(std::size_t count, int limit, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, limit - 1);
    std::vector<std::uint8_t> out(count);
    for (auto &index : out)
        index = static_cast<std::uint8_t>(pick(random));
    return out;
}

// Colour i has red i (and is not grey: Pillow reads a grey table as a grey picture).
std::vector<std::uint32_t> IndexPalette()
{
    // Entry i is red i, green 255 - i, blue i ^ 0xA5, so index 0 is 0x00FFA5 and index 255 is
    // 0xFF005A. Red and green are never equal, so no entry is grey, and a decoder's red channel
    // gives back the index.
    std::vector<std::uint32_t> palette(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = (i << 16) | ((255 - i) << 8) | (i ^ 0xA5);
    return palette;
}

// Takes the first byte of each RGB triple, which under IndexPalette is the colour index. A
// trailing partial triple still gives its first byte.
QByteArray Reds(const QByteArray &rgb)
{
    QByteArray reds;
    for (qsizetype i = 0; i < rgb.size(); i += 3)
        reds.append(rgb[i]);
    return reds;
}

// Copies the bytes so pixel vectors can be compared directly with what the tools print.
QByteArray AsBytes(const std::vector<std::uint8_t> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), static_cast<qsizetype>(v.size()));
}

// A sequence whose consecutive pairs are all different (a, a+1, a, a+2, ..., a, 255 for each a):
// every pixel after the first then adds one string to the table.
std::vector<std::uint8_t> DistinctPairs(std::size_t count)
{
    // With count 5 this gives 0, 1, 0, 2, 0. The longest sequence is 65280 bytes (2 × 32640
    // pairs); callers that ask for more get less, which is why the end-code test asserts the size.
    std::vector<std::uint8_t> out;
    for (int a = 0; a < 256 && out.size() < count; ++a)
        for (int b = a + 1; b < 256 && out.size() < count; ++b) {
            out.push_back(static_cast<std::uint8_t>(a));
            // Keeps an odd count exact by dropping the second half of the last pair.
            if (out.size() < count)
                out.push_back(static_cast<std::uint8_t>(b));
        }
    return out;
}

// Each test gets a fresh temporary folder, removed when the fixture is destroyed; Path names a
// file inside it.
class GifWriterTest : public testing::Test
{
protected:
    QString Path(const char *name) const { return QDir(m_dir.path()).filePath(name); }

    QTemporaryDir m_dir;
};

TEST(AppendLzwImageDataTest, ShortStreamsAreExact)
{
    std::vector<std::uint8_t> out;
    const std::uint8_t five = 5;
    // The output starts with the sub-block length (4), then 27 bits packed into 4 bytes. 256 puts
    // its high bit in byte 1, giving 0x0B with 5 shifted left by one. 257's low bit makes byte 2
    // 0x04, and its high bit sets bit 26, giving byte 3 as 0x04. No block terminator is written.
    AppendLzwImageData(std::span(&five, 1), out);
    // Codes 256, 5, 257 at 9 bits, least significant bit first.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{4, 0x00, 0x0B, 0x04, 0x04}));

    // No pixel: the clear and end codes only; nothing is read from the null pointer.
    out.assign({0xAA});
    // Output is appended after what is already there, so 0xAA stays. Codes 256 and 257 at 9 bits
    // take 18 bits, which is 3 data bytes.
    AppendLzwImageData(nullptr, 0, 0, 0, out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0xAA, 3, 0x00, 0x03, 0x02}));
}

TEST(AppendLzwImageDataTest, NoisyImageClearsTheTableAt4096)
{
    const std::vector<std::uint8_t> pixels = RandomIndices(300 * 300, 256, 7);
    std::vector<std::uint8_t> out;
    AppendLzwImageData(pixels, out);
    // Adds the block terminator the writer leaves out, so the reader can stop. `consumed` equal to
    // the size then shows the stream ends exactly there.
    out.push_back(0);

    LzwStream stream;
    ASSERT_TRUE(ReadLzwStream(out.data(), out.size(), &stream));
    EXPECT_EQ(stream.consumed, out.size());
    EXPECT_EQ(stream.indices, pixels);

    // Full packets of 254 bytes except the last.
    std::size_t at = 0;
    // Walks the sub-blocks by their length bytes up to the terminator. Every block followed by
    // another non-empty block must hold 254 bytes.
    while (out[at] != 0) {
        const std::size_t next = at + 1 + out[at];
        if (out[next] != 0) {
            EXPECT_EQ(out[at], 254) << "at " << at;
        }
        at = next;
    }

    ASSERT_GE(stream.codes.size(), 2u);
    EXPECT_EQ(stream.codes.front(), 256);
    EXPECT_EQ(stream.widths.front(), 9);
    int midClears = 0;
    // Skips the first and last codes, which are the opening clear and the end code.
    for (std::size_t i = 1; i + 1 < stream.codes.size(); ++i) {
        if (stream.codes[i] != 256)
            continue;
        ++midClears;
        SCOPED_TRACE(testing::Message() << "clear code " << i);
        // A clear inside the stream comes when the table is full, so it is read at 12 bits. The
        // code after it goes back to 9 bits and must be a literal, since the reset table holds no
        // strings.
        EXPECT_EQ(stream.widths[i], 12);
        EXPECT_EQ(stream.widths[i + 1], 9);
        EXPECT_LT(stream.codes[i + 1], 256);
    }
    // Random bytes add a string for almost every pixel: about 23 tables of 3838 strings.
    EXPECT_GE(midClears, 20);
    EXPECT_EQ(stream.codes.back(), 257);
}

// The end code follows the last prefix's table entry: when that entry fills a width, the end code
// is one bit wider. With `cycles` full tables before, the narrower end code would finish exactly
// on a byte boundary for the second case of each width, so a reader needs the wider one whole.
struct EndCase
{
    int nextFree; // the first unassigned code at the end
    int cycles;   // full tables (clear codes) before
    // Width in bits at which the reader takes the end code.
    int endWidth;
};

// Lets gtest print a case readably in failure messages.
void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << "next free " << c.nextFree << " after " << c.cycles << " clears";
}

class EndCodeWidthTest : public testing::TestWithParam<EndCase>
{};

TEST_P(EndCodeWidthTest, EndCodeIsReadAtTheDecodersWidth)
{
    const EndCase c = GetParam();
    // One table cycle is 3839 pixels: the first pixel of the cycle adds nothing, and the next 3838
    // assign codes 258 to 4095. The tail is one pixel plus nextFree - 258 strings. For example,
    // 512 with 5 cycles gives 5 × 3839 + 255 = 19450 pixels.
    const std::size_t count = static_cast<std::size_t>(c.cycles) * 3839 + (c.nextFree - 258) + 1;
    const std::vector<std::uint8_t> pixels = DistinctPairs(count);
    ASSERT_EQ(pixels.size(), count);
    std::vector<std::uint8_t> out;
    AppendLzwImageData(pixels, out);
    out.push_back(0);

    LzwStream stream;
    ASSERT_TRUE(ReadLzwStream(out.data(), out.size(), &stream));
    EXPECT_EQ(stream.indices, pixels);
    // One clear opens the stream and one more follows each full table.
    EXPECT_EQ(std::count(stream.codes.begin(), stream.codes.end(), 256), c.cycles + 1);
    EXPECT_EQ(stream.widths.back(), c.endWidth);

    // And a real decoder reads the image.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("end.gif");
    GifWriterImage image;
    // A one-row image; the largest case here is 28664 pixels, which is within a GIF's 16-bit
    // width.
    image.width = static_cast<int>(count);
    image.height = 1;
    image.palette = IndexPalette();
    // A full-width frame with zero delay, disposal 0, no transparent index and no local table, so
    // it uses the global palette.
    image.frames.push_back({0, 0, image.width, 1, pixels, 0, 0, -1, {}});
    ASSERT_TRUE(WriteFile(path, WriteGif(image)));
    QByteArray indices;
    ASSERT_TRUE(GiflibIndices(path, &indices));
    EXPECT_EQ(indices, AsBytes(pixels));
}

// In the 4096 case the table ends exactly full; with 0 cycles the clear count of 1 shows no clear
// is written before the end code. Test names read like "next512_after5clears".
INSTANTIATE_TEST_SUITE_P(Boundaries, EndCodeWidthTest,
                         testing::Values(EndCase{512, 0, 10}, EndCase{512, 5, 10},
                                         EndCase{1024, 0, 11}, EndCase{1024, 2, 11},
                                         EndCase{2048, 0, 12}, EndCase{2048, 7, 12},
                                         EndCase{4096, 0, 12}),
                         [](const testing::TestParamInfo<EndCase> &info) {
                             return "next" + std::to_string(info.param.nextFree) + "_after" +
                                    std::to_string(info.param.cycles) + "clears";
                         });

TEST_F(GifWriterTest, NoisyFrameDecodesToItsIndicesEverywhere)
{
    const int w = 300;
    const int h = 300;
    GifWriterImage image;
    image.width = w;
    image.height = h;
    image.palette = IndexPalette();
    image.frames.push_back({0, 0, w, h, RandomIndices(w * h, 256, 11), 0, 0, -1, {}});
    // The decoders should return the raw indices, since IndexPalette maps each index to a distinct
    // red.
    const QByteArray expected = AsBytes(image.frames[0].pixels);
    const QString path = Path("noise.gif");
    ASSERT_TRUE(WriteFile(path, WriteGif(image)));

    QByteArray giflib;
    ASSERT_TRUE(GiflibIndices(path, &giflib));
    EXPECT_EQ(giflib, expected);

    QJsonObject pillow;
    ASSERT_TRUE(PillowDescription(path, &pillow));
    const QJsonObject frame = pillow["frames"].toArray()[0].toObject();
    EXPECT_EQ(frame["mode"].toString(), "P");
    // Pillow gives the frame as a P-mode image with its indices as a hex string.
    EXPECT_EQ(QByteArray::fromHex(frame["indices"].toString().toLatin1()), expected);

    QByteArray magick;
    ASSERT_TRUE(MagickRgb(path, &magick));
    EXPECT_EQ(Reds(magick), expected);

    QtFrames qt;
    ASSERT_TRUE(QtRead(path, &qt));
    ASSERT_EQ(qt.images.size(), 1u);
    EXPECT_EQ(Reds(RgbBytes(qt.images[0])), expected);
}

// An animation whose composed frames every decoder agrees on: frame 1 covers the screen, frame 2
// lies on it with transparent pixels, frame 3 (own colour table) covers frame 2's rectangle, so
// how frame 2's disposal is drawn does not show.
TEST_F(GifWriterTest, AnimationKeepsDelaysDisposalTransparencyLocalTablesAndLoops)
{
    const int w = 40;
    const int h = 30;
    GifWriterImage image;
    image.width = w;
    image.height = h;
    image.palette = IndexPalette();
    image.loopCount = 3;
    // Entry i has red 0x10 × i, green 0x0F × (15 - i) and blue 0x40; for example, i = 1 is
    // 0x10D240. Frames 2 and 3 use only indices below 16.
    std::vector<std::uint32_t> local(16);
    for (std::uint32_t i = 0; i < 16; ++i)
        local[i] = 0x100000 * i + 0x0F00 * (15 - i) + 0x40; // reds and greens
    // Frame 1 fills the 40×30 screen with delay 10 and disposal 1.
    image.frames.push_back({0, 0, w, h, RandomIndices(w * h, 256, 1), 10, 1, -1, {}});
    // Frame 2 is 20×10 at (5, 4), with delay 20, disposal 2 and transparent index 7.
    image.frames.push_back({5, 4, 20, 10, RandomIndices(20 * 10, 16, 2), 20, 2, 7, {}});
    // Frame 3 is 30×20 at (3, 2); it spans 3–33 × 2–22 and so covers frame 2's 5–25 × 4–14. It has
    // delay 35, disposal 3 and its own table.
    image.frames.push_back({3, 2, 30, 20, RandomIndices(30 * 20, 16, 3), 35, 3, -1, local});
    const QString path = Path("anim.gif");
    ASSERT_TRUE(WriteFile(path, WriteGif(image)));

    // The composed frames, as RGB bytes.
    auto colourOf = [&](const GifWriterFrame &f, std::uint8_t index) {
        return (f.localPalette.empty() ? image.palette : f.localPalette)[index];
    };
    // Paints each frame's opaque pixels over the previous picture and ignores disposal, which the
    // layout makes invisible. The picture is snapshotted after every frame, and it starts black
    // but frame 1 covers all of it.
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(w * h));
    std::vector<QByteArray> composed;
    for (const GifWriterFrame &f : image.frames) {
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const std::uint8_t index = f.pixels[static_cast<std::size_t>(y * f.width + x)];
                // transparentIndex -1 never equals a byte, so such frames paint every pixel.
                if (index != f.transparentIndex)
                    screen[static_cast<std::size_t>((f.top + y) * w + f.left + x)] =
                        colourOf(f, index);
            }
        QByteArray rgb;
        // Writes red, green and blue from the packed 0xRRGGBB value, matching the tools' RGB
        // output.
        for (const std::uint32_t colour : screen) {
            rgb.append(static_cast<char>(colour >> 16));
            rgb.append(static_cast<char>(colour >> 8));
            rgb.append(static_cast<char>(colour));
        }
        composed.push_back(rgb);
    }
    // Guards against frame 2 leaving the picture unchanged, which would make the composition
    // checks prove nothing about it.
    ASSERT_NE(composed[1], composed[0]) << "frame 2 shows nothing";

    {
        SCOPED_TRACE("giflib");
        QByteArray indices;
        ASSERT_TRUE(GiflibIndices(path, &indices));
        // giflib gives each frame's own indices in order, not composed pictures.
        EXPECT_EQ(indices, AsBytes(image.frames[0].pixels) + AsBytes(image.frames[1].pixels) +
                               AsBytes(image.frames[2].pixels));
        QString text;
        ASSERT_TRUE(GiflibText(path, &text));
        // Collapses giftext's line breaks and spacing so each expected phrase can match as one
        // string.
        text.replace(QRegularExpression("\\s+"), " ");
        for (const char *expected :
             {"Disposal Mode: 1 User Input Flag: 0 Transparency on: no DelayTime: 10",
              "Disposal Mode: 2 User Input Flag: 0 Transparency on: yes DelayTime: 20 "
              "Transparent Index: 7",
              "Disposal Mode: 3 User Input Flag: 0 Transparency on: no DelayTime: 35",
              "Left = 5, Top = 4, Width = 20, Height = 10", "Left = 3, Top = 2, Width = 30",
              "BitsPerPixel = 4. Image Has Color Map", "terminated normally"})
            EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    }
    {
        SCOPED_TRACE("Pillow");
        QJsonObject pillow;
        ASSERT_TRUE(PillowDescription(path, &pillow));
        EXPECT_EQ(pillow["loop"].toInt(-1), 3);
        const QJsonArray frames = pillow["frames"].toArray();
        ASSERT_EQ(frames.size(), 3);
        // Pillow reports milliseconds, which are the stored hundredths × 10.
        const int durations[] = {100, 200, 350};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            const QJsonObject f = frames[i].toObject();
            const GifWriterFrame &mine = image.frames[static_cast<std::size_t>(i)];
            EXPECT_EQ(f["duration"].toInt(), durations[i]);
            EXPECT_EQ(f["disposal"].toInt(), mine.disposal);
            // Pillow's box is left, top, right, bottom.
            EXPECT_EQ(f["box"].toArray(), (QJsonArray{mine.left, mine.top, mine.left + mine.width,
                                                      mine.top + mine.height}));
            EXPECT_EQ(QByteArray::fromHex(f["rgb"].toString().toLatin1()), composed[i]);
        }
        EXPECT_EQ(frames[1].toObject()["transparency"].toInt(-1), 7);
    }
    {
        SCOPED_TRACE("ImageMagick");
        QByteArray rgb;
        ASSERT_TRUE(MagickComposedRgb(path, &rgb));
        EXPECT_EQ(rgb, composed[0] + composed[1] + composed[2]);
        QStringList lines;
        ASSERT_TRUE(MagickFrameInfo(path, &lines));
        // ImageMagick names disposals 1, 2 and 3 None, Background and Previous, then gives the
        // offset and size.
        EXPECT_EQ(lines, (QStringList{"10 None +0 +0 40 30", "20 Background +5 +4 20 10",
                                      "35 Previous +3 +2 30 20"}));
    }
    {
        SCOPED_TRACE("gifsicle");
        QString info;
        ASSERT_TRUE(GifsicleInfo(path, &info));
        EXPECT_TRUE(info.contains("loop count 3")) << info.toStdString();
        EXPECT_TRUE(info.contains("transparent 7")) << info.toStdString();
        EXPECT_TRUE(info.contains("local color table [16]")) << info.toStdString();
    }
    {
        SCOPED_TRACE("Qt");
        QtFrames qt;
        ASSERT_TRUE(QtRead(path, &qt));
        // Qt should report the same count of 3 as the stored loop extension.
        EXPECT_EQ(qt.loopCount, 3);
        ASSERT_EQ(qt.images.size(), 3u);
        EXPECT_EQ(qt.delaysMs, (std::vector<int>{100, 200, 350}));
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(RgbBytes(qt.images[i]), composed[i]) << "frame " << i + 1;
    }
}

struct LoopCase
{
    int loopCount;
    const char *gifsicle; // what gifsicle --info says, or nullptr for nothing
};

void PrintTo(const LoopCase &c, std::ostream *os)
{
    *os << "loop count " << c.loopCount;
}

class GifWriterLoopTest : public testing::TestWithParam<LoopCase>
{};

TEST_P(GifWriterLoopTest, LoopExtensionCarriesTheCount)
{
    const LoopCase c = GetParam();
    GifWriterImage image;
    image.width = 2;
    image.height = 1;
    image.palette = {0xFF0000, 0x00FF00, 0x0000FF}; // padded to 4
    image.loopCount = c.loopCount;
    image.frames.push_back({0, 0, 2, 1, {0, 1}, 0, 0, -1, {}});
    image.frames.push_back({0, 0, 2, 1, {2, 3}, 0, 0, -1, {}});
    const std::vector<std::uint8_t> bytes = WriteGif(image);
    // The NETSCAPE2.0 loop extension is written only for counts of 0 or more; -1 means none.
    EXPECT_EQ(AsBytes(bytes).contains("NETSCAPE2.0"), c.loopCount >= 0);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("loop.gif");
    ASSERT_TRUE(WriteFile(path, bytes));

    QString info;
    ASSERT_TRUE(GifsicleInfo(path, &info));
    // Three colours are padded to a table of 4, the next power of two.
    EXPECT_TRUE(info.contains("global color table [4]")) << info.toStdString();
    if (c.gifsicle) {
        EXPECT_TRUE(info.contains(c.gifsicle)) << info.toStdString();
    } else {
        EXPECT_FALSE(info.contains("loop count") || info.contains("loop forever"))
            << info.toStdString();
    }

    QJsonObject pillow;
    ASSERT_TRUE(PillowDescription(path, &pillow));
    if (c.loopCount >= 0) {
        EXPECT_EQ(pillow["loop"].toInt(-1), c.loopCount);
    } else {
        // Pillow has no loop entry when the extension is missing.
        EXPECT_TRUE(pillow["loop"].isNull());
    }
    // Frame 2 holds indices 2 and 3: index 2 is blue and index 3, the padding entry, decodes as
    // black (000000).
    EXPECT_EQ(
        QByteArray::fromHex(pillow["frames"].toArray()[1].toObject()["rgb"].toString().toLatin1()),
        QByteArray::fromHex("0000ff000000"));

    // Frames with neither delay, disposal nor transparency carry no control extension.
    QString text;
    ASSERT_TRUE(GiflibText(path, &text));
    // giftext prints no graphics control block when every frame has zero delay, disposal 0 and no
    // transparency.
    EXPECT_FALSE(text.contains("graphics control")) << text.toStdString();
}

// 65535 is the largest count a 16-bit field holds. Names read "none" or "count65535".
INSTANTIATE_TEST_SUITE_P(Counts, GifWriterLoopTest,
                         testing::Values(LoopCase{-1, nullptr}, LoopCase{0, "loop forever"},
                                         LoopCase{1, "loop count 1"},
                                         LoopCase{65535, "loop count 65535"}),
                         [](const testing::TestParamInfo<LoopCase> &info) {
                             return info.param.loopCount < 0
                                        ? std::string("none")
                                        : "count" + std::to_string(info.param.loopCount);
                         });

TEST(WriteGifTest, RefusesWhatAGifCannotHold)
{
    // A 4×2 screen with a 2×2 frame at the origin and two colours; a frame need not cover the
    // screen.
    auto valid = [] {
        GifWriterImage image;
        image.width = 4;
        image.height = 2;
        image.palette = {0x000000, 0xFFFFFF};
        image.frames.push_back({0, 0, 2, 2, {0, 1, 1, 0}, 0, 0, -1, {}});
        return image;
    };
    // The untouched image must encode, so each failure below comes only from its one change.
    ASSERT_FALSE(WriteGif(valid()).empty());

    struct Case
    {
        const char *name;
        // Captureless lambdas convert to this plain function pointer.
        void (*spoil)(GifWriterImage &);
    };
    const Case cases[] = {
        {"zero width", [](GifWriterImage &i) { i.width = 0; }},
        {"screen too high", [](GifWriterImage &i) { i.height = 65536; }},
        {"no palette", [](GifWriterImage &i) { i.palette.clear(); }},
        {"257 colours", [](GifWriterImage &i) { i.palette.assign(257, 0); }},
        {"background 256", [](GifWriterImage &i) { i.backgroundIndex = 256; }},
        {"loop 65536", [](GifWriterImage &i) { i.loopCount = 65536; }},
        {"loop -2", [](GifWriterImage &i) { i.loopCount = -2; }},
        {"pixels short", [](GifWriterImage &i) { i.frames[0].pixels.pop_back(); }},
        {"index past the table", [](GifWriterImage &i) { i.frames[0].pixels[3] = 2; }},
        {"index past the local table",
         [](GifWriterImage &i) {
             // Index 8 lies past the five entries and also past 8, the next power of two.
             i.frames[0].localPalette = {1, 2, 3, 4, 5};
             i.frames[0].pixels[0] = 8;
         }},
        {"negative left", [](GifWriterImage &i) { i.frames[0].left = -1; }},
        {"top 65536", [](GifWriterImage &i) { i.frames[0].top = 65536; }},
        {"delay 65536", [](GifWriterImage &i) { i.frames[0].delayCs = 65536; }},
        {"disposal 8", [](GifWriterImage &i) { i.frames[0].disposal = 8; }},
        {"transparent 256", [](GifWriterImage &i) { i.frames[0].transparentIndex = 256; }},
        {"local table of 257", [](GifWriterImage &i) { i.frames[0].localPalette.assign(257, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GifWriterImage image = valid();
        c.spoil(image);
        // An empty result is how WriteGif refuses input.
        EXPECT_TRUE(WriteGif(image).empty());
    }
}

} // namespace
