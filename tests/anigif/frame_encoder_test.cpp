// The frame encoder: the layout of the one-frame file, and its pixels as giflib, Pillow,
// ImageMagick and Qt decode them.
#include "anigif/frame_encoder.h"
#include "gif_writer_test_tools.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <vector>

namespace {

using anigif::EncodeFrameGif;
using anigif::EncodeFramePicture;
using anigif::EncoderFrame;
using anigif::IndexStripView;
using anigif::StripViewOf;
using namespace anigif_test;

// Colour i has red i, so every decoder's red channel gives back the index.
std::vector<std::uint32_t> IndexPalette(int count)
{
    // Green is 255 - i and blue is i XOR 0xA5, so an entry's three channels differ; entry 1 is
    // 0x01FEA4.
    std::vector<std::uint32_t> palette(static_cast<std::size_t>(count));
    for (std::uint32_t i = 0; i < palette.size(); ++i)
        palette[i] = (i << 16) | ((255 - i) << 8) | (i ^ 0xA5);
    return palette;
}

// An 8-bit index image filled from a seeded mt19937 with indices 0 to limit - 1, so the same seed
// always gives the same strip.
QImage RandomStrip(int width, int height, int limit, unsigned seed)
{
    QImage strip(width, height, QImage::Format_Indexed8);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, limit - 1);
    for (int y = 0; y < height; ++y) {
        uchar *row = strip.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uchar>(pick(random));
    }
    return strip;
}

// The indices of a rectangle of the strip, row by row.
QByteArray StripIndices(const QImage &strip, int offset, int width, int height)
{
    // Reading through scanLine skips the QImage's row padding; offset is a column, and the rows
    // start at row 0.
    QByteArray out;
    for (int y = 0; y < height; ++y)
        out.append(reinterpret_cast<const char *>(strip.constScanLine(y)) + offset, width);
    return out;
}

QByteArray Reds(const QByteArray &rgb)
{
    // Takes every third byte, the red of each packed RGB triple.
    QByteArray reds;
    for (qsizetype i = 0; i < rgb.size(); i += 3)
        reds.append(rgb[i]);
    return reds;
}

QByteArray AsBytes(const std::vector<std::uint8_t> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), static_cast<qsizetype>(v.size()));
}

TEST(FrameEncoderTest, OnePixelFrameIsTheWholeFileExactly)
{
    // A 1x1 frame of index 5 with an 8-colour palette and no transparent index.
    const std::uint8_t pixel = 5;
    const IndexStripView strip{&pixel, 1, 1, 1};
    const std::vector<std::uint32_t> palette = IndexPalette(8);
    const std::vector<std::uint8_t> gif = EncodeFrameGif(strip, {0, 1, 1, palette, -1});

    // Screen 1x1, packed byte 0x87 for a 256-entry global table, background and aspect 0; the 8
    // colours are followed by 248 zero entries.
    std::vector<std::uint8_t> expected = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0};
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t colour = i < 8 ? palette[static_cast<std::size_t>(i)] : 0;
        expected.insert(expected.end(), {static_cast<std::uint8_t>(colour >> 16),
                                         static_cast<std::uint8_t>(colour >> 8),
                                         static_cast<std::uint8_t>(colour)});
    }
    // The descriptor at (0, 0), 1x1, with no local table, then the LZW minimum code size 8. No
    // control extension comes before it, since there is no transparent index.
    expected.insert(expected.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 8});
    // One data sub-block of 4 bytes, its 0 terminator and the trailer 0x3B.
    expected.insert(expected.end(), {4, 0x00, 0x0B, 0x04, 0x04, 0, 0x3B});
    EXPECT_EQ(gif, expected);

    const QImage picture = EncodeFramePicture(strip, {0, 1, 1, palette, -1});
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(1, 1));
    // The picture's one pixel is palette entry 5 with full alpha.
    EXPECT_EQ(picture.pixel(0, 0), 0xFF000000 | palette[5]);
}

// colours is the palette length given to the encoder, and transIndex -1 means no transparency.
// descriptorAt is where the image descriptor must start: 781 after the header and table, or 789
// when the 8-byte control extension comes first.
struct LayoutCase
{
    const char *name;
    int colours;
    int transIndex;
    std::size_t descriptorAt;
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrameLayoutTest : public testing::TestWithParam<LayoutCase>
{};

TEST_P(FrameLayoutTest, TableControlExtensionAndDescriptorSitAtTheirOffsets)
{
    const LayoutCase c = GetParam();
    // A 50x7 strip of indices below colours; the frame takes columns 20 to 49 of its first 5 rows.
    const QImage strip = RandomStrip(50, 7, c.colours, 3);
    std::vector<std::uint32_t> palette = IndexPalette(256);
    // The palette is cut to colours entries, or grown to them with 0x123456 for palette300.
    palette.resize(static_cast<std::size_t>(c.colours), 0x123456);
    const std::vector<std::uint8_t> gif =
        EncodeFrameGif(StripViewOf(strip), {20, 30, 5, palette, c.transIndex});
    ASSERT_GT(gif.size(), c.descriptorAt + 11);

    EXPECT_EQ(AsBytes(gif).left(13), QByteArray("GIF89a\x1e\x00\x05\x00\x87\x00\x00", 13));
    // Only 256 entries are written: palette300 loses entries 256 to 299, and a shorter palette is
    // padded with 0.
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t colour = i < palette.size() ? palette[i] : 0;
        const std::size_t at = 13 + 3 * i;
        EXPECT_EQ(gif[at], (colour >> 16) & 0xFF) << "entry " << i;
        EXPECT_EQ(gif[at + 1], (colour >> 8) & 0xFF) << "entry " << i;
        EXPECT_EQ(gif[at + 2], colour & 0xFF) << "entry " << i;
    }
    // Introducer, label, block size 4, flags 1 for transparency, delay 0, the index and the block
    // terminator.
    if (c.transIndex >= 0) {
        EXPECT_EQ(std::vector<std::uint8_t>(gif.begin() + 781, gif.begin() + 789),
                  (std::vector<std::uint8_t>{0x21, 0xF9, 0x04, 0x01, 0, 0,
                                             static_cast<std::uint8_t>(c.transIndex), 0}));
    }
    const auto descriptor = gif.begin() + static_cast<std::ptrdiff_t>(c.descriptorAt);
    EXPECT_EQ(std::vector<std::uint8_t>(descriptor, descriptor + 11),
              (std::vector<std::uint8_t>{0x2C, 0, 0, 0, 0, 30, 0, 5, 0, 0, 8}));
    EXPECT_EQ(gif.back(), 0x3B);

    LzwStream stream;
    const std::size_t dataAt = c.descriptorAt + 11;
    // The data after the descriptor must decode to the frame's indices and end one byte before the
    // file's end, leaving only the trailer.
    ASSERT_TRUE(ReadLzwStream(gif.data() + dataAt, gif.size() - dataAt, &stream));
    EXPECT_EQ(dataAt + stream.consumed + 1, gif.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(stream.indices.data()),
                         static_cast<qsizetype>(stream.indices.size())),
              StripIndices(strip, 20, 30, 5));
}

// transparent0 makes index 0 transparent with only 2 colours; palette300 uses a palette longer
// than the table, with index 255 transparent.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameLayoutTest,
    testing::Values(LayoutCase{"opaque16", 16, -1, 781}, LayoutCase{"transparent16", 16, 9, 789},
                    LayoutCase{"transparent0", 2, 0, 789}, LayoutCase{"opaque256", 256, -1, 781},
                    LayoutCase{"palette300", 300, 255, 789}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return info.param.name; });

// A noisy frame in the middle of a wider strip, lower than the strip: the strip's own top rows
// and the frame's columns, through a table that fills up and clears.
TEST(FrameEncoderTest, NoisyFrameInsideAWiderStripDecodesEverywhere)
{
    // A 300x300 frame from column 250 of a 701x320 strip: it ends at column 549 and leaves the
    // last 20 rows out.
    const int offset = 250;
    const int width = 300;
    const int height = 300;
    const QImage strip = RandomStrip(701, 320, 256, 17); // rows padded to 704 bytes
    ASSERT_GT(strip.bytesPerLine(), strip.width());
    const std::vector<std::uint32_t> palette = IndexPalette(256);
    const EncoderFrame frame{offset, width, height, palette, -1};
    const std::vector<std::uint8_t> gif = EncodeFrameGif(StripViewOf(strip), frame);
    const QByteArray expected = StripIndices(strip, offset, width, height);

    // The same strip stored bottom-up reads the same.
    std::vector<std::uint8_t> bottomUp;
    for (int y = strip.height() - 1; y >= 0; --y)
        bottomUp.insert(bottomUp.end(), strip.constScanLine(y), strip.constScanLine(y) + 701);
    // The view starts at the last stored row, which is the picture's row 0, and steps back 701
    // bytes per row; it must encode to the same bytes.
    const IndexStripView upView{bottomUp.data() + std::size_t{701} * 319, 701, 320, -701};
    EXPECT_EQ(EncodeFrameGif(upView, frame), gif);

    LzwStream stream;
    // 792 = 781 + 11: no control extension, because the frame has no transparent index.
    ASSERT_TRUE(ReadLzwStream(gif.data() + 792, gif.size() - 792, &stream));
    // 256 is the clear code; with the one at the start, two or more mean the table filled at least
    // once.
    const auto clears = std::count(stream.codes.begin(), stream.codes.end(), 256);
    EXPECT_GE(clears, 2) << "no table was filled";
    // Each clear after the first is written at 12 bits, with the table full, and the next code
    // drops back to 9 bits.
    for (std::size_t i = 1; i < stream.codes.size(); ++i)
        if (stream.codes[i] == 256) {
            EXPECT_EQ(stream.widths[i], 12);
            EXPECT_EQ(stream.widths[i + 1], 9);
        }

    // The file goes through three outside decoders and Qt's own picture. Each must give the
    // frame's indices, read from the red channel where the result is RGB.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("frame.gif");
    ASSERT_TRUE(WriteFile(path, gif));
    {
        SCOPED_TRACE("giflib");
        QByteArray indices;
        ASSERT_TRUE(GiflibIndices(path, &indices));
        EXPECT_EQ(indices, expected);
    }
    {
        SCOPED_TRACE("Pillow");
        QJsonObject pillow;
        ASSERT_TRUE(PillowDescription(path, &pillow));
        // Pillow sees a palette image of the frame's size, not the strip's.
        EXPECT_EQ(pillow["size"].toArray(), (QJsonArray{width, height}));
        const QJsonObject first = pillow["frames"].toArray()[0].toObject();
        EXPECT_EQ(first["mode"].toString(), "P");
        EXPECT_EQ(QByteArray::fromHex(first["indices"].toString().toLatin1()), expected);
    }
    {
        SCOPED_TRACE("ImageMagick");
        QByteArray rgb;
        ASSERT_TRUE(MagickRgb(path, &rgb));
        EXPECT_EQ(Reds(rgb), expected);
    }
    {
        SCOPED_TRACE("Qt");
        const QImage picture = EncodeFramePicture(strip, frame);
        ASSERT_EQ(picture.size(), QSize(width, height));
        EXPECT_EQ(Reds(RgbBytes(picture)), expected);
    }
}

TEST(FrameEncoderTest, TransparentIndexIsTransparentInThePicture)
{
    const QImage strip = RandomStrip(37, 23, 16, 5);
    const std::vector<std::uint32_t> palette = IndexPalette(16);
    const int clear = 3;
    const EncoderFrame frame{0, 37, 23, palette, clear};

    // Pixels of index 3 must have alpha 0, and every other pixel must be its palette colour with
    // full alpha.
    const QImage picture = EncodeFramePicture(strip, frame);
    ASSERT_EQ(picture.size(), QSize(37, 23));
    EXPECT_TRUE(picture.hasAlphaChannel());
    int transparent = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const int index = strip.pixelIndex(x, y);
            const QRgb seen = picture.pixel(x, y);
            if (index == clear) {
                ++transparent;
                EXPECT_EQ(qAlpha(seen), 0) << x << "," << y;
            } else {
                EXPECT_EQ(seen, 0xFF000000 | palette[static_cast<std::size_t>(index)])
                    << x << "," << y;
            }
        }
    EXPECT_GT(transparent, 0);

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("clear.gif");
    ASSERT_TRUE(WriteFile(path, EncodeFrameGif(StripViewOf(strip), frame)));
    QJsonObject pillow;
    ASSERT_TRUE(PillowDescription(path, &pillow));
    const QJsonObject first = pillow["frames"].toArray()[0].toObject();
    // The written file must carry transparent index 3, delay 0 and disposal 0, as Pillow and
    // giflib read them.
    EXPECT_EQ(first["transparency"].toInt(-1), clear);
    EXPECT_EQ(first["duration"].toInt(-1), 0);
    EXPECT_EQ(QByteArray::fromHex(first["indices"].toString().toLatin1()),
              StripIndices(strip, 0, 37, 23));
    QString text;
    ASSERT_TRUE(GiflibText(path, &text));
    EXPECT_TRUE(text.contains("Disposal Mode: 0")) << text.toStdString();
    EXPECT_TRUE(text.contains("Transparent Index: 3")) << text.toStdString();
}

TEST(FrameEncoderTest, EmptyFrameReadsNoPixelAndGivesNoPicture)
{
    // No strip at all: a frame without pixels must not touch it.
    const IndexStripView none{nullptr, 0, 0, 0};
    const std::vector<std::uint32_t> palette = IndexPalette(4);
    for (const QSize size : {QSize(0, 0), QSize(0, 9), QSize(12, 0)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const std::vector<std::uint8_t> gif =
            EncodeFrameGif(none, {0, size.width(), size.height(), palette, -1});
        // Even with width or height 0 the file is whole: 781 bytes of header and table, 11 of
        // descriptor and code size, a 4-byte sub-block, the terminator and the trailer. The screen
        // bytes hold the given sizes, and the picture stays null.
        ASSERT_EQ(gif.size(), 781u + 11 + 4 + 2);
        EXPECT_EQ(gif[6], size.width());
        EXPECT_EQ(gif[8], size.height());
        EXPECT_EQ(std::vector<std::uint8_t>(gif.begin() + 792, gif.end()),
                  (std::vector<std::uint8_t>{3, 0x00, 0x03, 0x02, 0, 0x3B}));
        EXPECT_TRUE(
            EncodeFramePicture(none, {0, size.width(), size.height(), palette, -1}).isNull());
    }
}

TEST(FrameEncoderTest, FrameOutsideTheStripGivesNothing)
{
    const QImage strip = RandomStrip(30, 10, 4, 9);
    const std::vector<std::uint32_t> palette = IndexPalette(4);
    struct Case
    {
        const char *name;
        EncoderFrame frame;
    };
    // 21 + 10 = 31 columns run past the 30-wide strip and 11 rows past its 10; INT_MAX plus the
    // width would overflow int. Each case must give an empty file and a null picture.
    const Case cases[] = {
        {"columns past the edge", {21, 10, 10, palette, -1}},
        {"rows past the bottom", {0, 30, 11, palette, -1}},
        {"negative offset", {-1, 5, 5, palette, -1}},
        {"negative width", {0, -5, 5, palette, -1}},
        {"offset overflowing", {INT_MAX, 5, 5, palette, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(EncodeFrameGif(StripViewOf(strip), c.frame).empty());
        EXPECT_TRUE(EncodeFramePicture(strip, c.frame).isNull());
    }
    // A strip that is not an index bitmap is no strip.
    const QImage rgb = strip.convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(EncodeFramePicture(rgb, {0, 5, 5, palette, -1}).isNull());
    // The frame may end at the strip's last column and row.
    EXPECT_FALSE(EncodeFramePicture(strip, {20, 10, 10, palette, -1}).isNull());
}

} // namespace
