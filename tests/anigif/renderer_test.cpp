// The renderer: scales, composition with transparency and disposal, and mirroring.
#include "anigif/renderer.h"

#include "anigif_pipeline.h"
#include "gif_test_bytes.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using anigif::GifDocument;
using giftest::Bytes;
using giftest::Filled;
using giftest::GifBytes;
using giftest::PaintToImage;

// Colours as 0xRRGGBB; a frame's pixels are indices into kPalette, so 1 is red, 2 green, 3 blue, 4
// white.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
const std::vector<std::uint32_t> kPalette = {0x000000, kRed,     kGreen,   kBlue,
                                             kWhite,   0x808080, 0x123456, 0x654321};

// Sets alpha to 255, giving what an opaque pixel reads back as: kRed becomes 0xFFFF0000.
QRgb Opaque(std::uint32_t rgb)
{
    return 0xFF000000u | rgb;
}

// From the table: mode 1 scales both ways by the smaller fit (200/100 and 300/100 give 2), mode 3
// likewise but never above 1, mode 2 fits each axis alone, mode 4 keeps scale 1 and takes the
// picture's size, and mode 0 keeps scale 1 with the size cut to the picture (50 x 150 over 100 x
// 100 gives 50 x 100).
TEST(Renderer, CalcScaleForTheFiveModes)
{
    const struct
    {
        int stretch, w, h, W, H;
        float sx, sy;
        int outW, outH;
    } cases[] = {
        {1, 200, 300, 100, 100, 2.0f, 2.0f, 200, 200},
        {3, 200, 300, 100, 100, 1.0f, 1.0f, 100, 100},
        {3, 200, 50, 100, 100, 0.5f, 0.5f, 50, 50},
        {0, 50, 150, 100, 100, 1.0f, 1.0f, 50, 100},
        {2, 200, 50, 100, 100, 2.0f, 0.5f, 200, 50},
        {4, 7, 9, 100, 60, 1.0f, 1.0f, 100, 60},
        // Halves round to even: 0.25 x 10 = 2.5 -> 2; 0.75 x 10 = 7.5 -> 8.
        {1, 5, 100, 20, 10, 0.25f, 0.25f, 5, 2},
        {1, 15, 100, 20, 10, 0.75f, 0.75f, 15, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "stretch " << c.stretch << " inner " << c.w << "x" << c.h
                                        << " picture " << c.W << "x" << c.H);
        // w and h go in as the inner size and come out as the size drawn.
        int w = c.w, h = c.h;
        float sx = 0, sy = 0;
        anigif::CalcScale(c.stretch, c.W, c.H, w, h, sx, sy);
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
    }
    // Scales are preset to 0.25 so a mode that writes nothing shows as unchanged.
    int w = 10, h = 10;
    float sx = 0.25f, sy = 0.25f;
    anigif::CalcScale(5, 100, 100, w, h, sx, sy);
    EXPECT_EQ(sx, 0.25f) << "an unknown mode changes nothing";
    anigif::CalcScale(1, 0, 0, w, h, sx, sy);
    EXPECT_EQ(w, 10) << "an empty picture keeps the size";
}

// The product of the arguments in bits, rounded up to whole bytes and then to a multiple of four:
// 24 x 10 = 240 bits = 30 bytes gives 32; 33 bits is 5 bytes, giving 8. Exact halves round to the
// even neighbour.
TEST(Renderer, ScanWidthAndRounding)
{
    EXPECT_EQ(anigif::CalcScanWidth(24, 10), 32);
    EXPECT_EQ(anigif::CalcScanWidth(1, 33), 8);
    EXPECT_EQ(anigif::CalcScanWidth(8, 60), 60);
    EXPECT_EQ(anigif::RoundHalfEven(0.5), 0);
    EXPECT_EQ(anigif::RoundHalfEven(1.5), 2);
    EXPECT_EQ(anigif::RoundHalfEven(2.5), 2);
    EXPECT_EQ(anigif::RoundHalfEven(2.6), 3);
}

// Frame 1: 10x6 red with a transparent column at x = 0 (index 0 transparent).
// Frame 2: 4x2 green at (2, 1) with the given disposal. Frame 3: 1x1 blue at (9, 5).
GifDocument Disposals(int secondDisposal)
{
    // Row-major indices; y * 10 is the start of row y, so column 0 gets the transparent index 0.
    Bytes first = Filled(10, 6, 1);
    for (int y = 0; y < 6; ++y)
        first[static_cast<std::size_t>(y) * 10] = 0;
    GifBytes g;
    g.Header("GIF89a", 10, 6, kPalette)
        .Control(1, 10, 0)
        .Image(0, 0, 10, 6, first)
        .Control(secondDisposal, 10)
        .Image(2, 1, 4, 2, Filled(4, 2, 2))
        .Control(1, 10)
        .Image(9, 5, 1, 1, Filled(1, 1, 3))
        .Trailer();
    GifDocument doc;
    // EXPECT rather than ASSERT because gtest's ASSERT needs a function returning void.
    EXPECT_TRUE(giftest::LoadDocument(g.Data(), doc));
    return doc;
}

// At (3, 1) frame 2 covers frame 1; on frame 3 disposal 0 and 1 keep the green, 2 clears it to
// transparent and 3 brings back frame 1's red. (8, 5) lies outside the 1 x 1 frame 3, so it keeps
// red.
TEST(Renderer, DisposalDecidesWhatTheNextFrameBuildsOn)
{
    const struct
    {
        int disposal;
        QRgb underSecond; // what shows at (3, 1) on frame 3
    } cases[] = {{0, Opaque(kGreen)}, {1, Opaque(kGreen)}, {2, 0}, {3, Opaque(kRed)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "disposal " << c.disposal);
        GifDocument doc = Disposals(c.disposal);
        ASSERT_FALSE(doc.Composition.IsNull());
        const QImage f1 = PaintToImage(doc, 1);
        EXPECT_EQ(f1.pixel(0, 0), 0u) << "transparent index";
        EXPECT_EQ(f1.pixel(3, 1), Opaque(kRed));
        const QImage f2 = PaintToImage(doc, 2);
        EXPECT_EQ(f2.pixel(3, 1), Opaque(kGreen));
        EXPECT_EQ(f2.pixel(0, 3), 0u);
        const QImage f3 = PaintToImage(doc, 3);
        EXPECT_EQ(f3.pixel(3, 1), c.underSecond);
        EXPECT_EQ(f3.pixel(9, 5), Opaque(kBlue));
        EXPECT_EQ(f3.pixel(0, 5), 0u);
        EXPECT_EQ(f3.pixel(8, 5), Opaque(kRed));
    }
}

// Each paint must build the picture from the frames before it, whatever was painted last: frame 3
// painted again, painted first on a fresh document, and painted straight after frame 1 must all
// match painting in order.
TEST(Renderer, RepaintingAndSkippingFramesGiveTheSamePicture)
{
    GifDocument inOrder = Disposals(3);
    QImage expected;
    for (int k = 1; k <= 3; ++k)
        expected = PaintToImage(inOrder, k);
    EXPECT_EQ(PaintToImage(inOrder, 3), expected) << "repaint";

    GifDocument skipped = Disposals(3);
    EXPECT_EQ(PaintToImage(skipped, 3), expected) << "frames 1 and 2 never painted";
    PaintToImage(skipped, 1);
    EXPECT_EQ(PaintToImage(skipped, 3), expected) << "frame 2 never painted";
}

TEST(Renderer, RestorePreviousRestoresExactlyTheFrameArea)
{
    // 40 wide, transparent at columns 6 and 33; frame 2 covers columns 7..32 and restores.
    Bytes first = Filled(40, 2, 1);
    for (int y = 0; y < 2; ++y) {
        first[static_cast<std::size_t>(y) * 40 + 6] = 0;
        first[static_cast<std::size_t>(y) * 40 + 33] = 0;
    }
    GifBytes g;
    g.Header("GIF89a", 40, 2, kPalette)
        .Control(1, 1, 0)
        .Image(0, 0, 40, 2, first)
        .Control(3, 1)
        .Image(7, 0, 26, 2, Filled(26, 2, 2))
        .Control(1, 1)
        .Image(0, 1, 1, 1, Filled(1, 1, 3))
        .Trailer();
    GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), doc));
    PaintToImage(doc, 1);
    EXPECT_EQ(PaintToImage(doc, 2).pixel(20, 0), Opaque(kGreen));
    // Row 0 shows only frame 1 and the restore, since frame 3 lies on row 1; the transparent
    // columns sit one past each edge of frame 2 (7 + 26 = 33), so checking every column marks
    // exactly where the restore begins and ends.
    const QImage f3 = PaintToImage(doc, 3);
    for (int x = 0; x < 40; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(f3.pixel(x, 0), x == 6 || x == 33 ? 0u : Opaque(kRed));
    }
}

// Frame 1 covers only 3 x 3 of the 8 x 8 picture and has no transparency, yet the rest must read
// as transparent, so the canvas needs a mask; frame 2 is all index 0, its transparent index.
TEST(Renderer, OpaqueFirstFrameSmallerThanThePictureLeavesTheRestTransparent)
{
    GifBytes g;
    g.Header("GIF89a", 8, 8, kPalette)
        .Control(1, 1)
        .Image(2, 2, 3, 3, Filled(3, 3, 1))
        .Control(1, 1, 0)
        .Image(0, 0, 8, 8, Filled(8, 8, 0))
        .Trailer();
    GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), doc));
    ASSERT_TRUE(doc.Composition.HasMask());
    const QImage f1 = PaintToImage(doc, 1);
    EXPECT_EQ(f1.pixel(0, 0), 0u);
    EXPECT_EQ(f1.pixel(7, 7), 0u);
    EXPECT_EQ(f1.pixel(3, 3), Opaque(kRed));
    EXPECT_EQ(PaintToImage(doc, 2), f1) << "a fully transparent frame changes nothing";
}

// Both frames show index 4 (white), but only frame 1 marks it transparent; frame 2 must still show
// it white.
TEST(Renderer, OpaqueFrameAfterTransparentOneShowsItsTrueColours)
{
    GifBytes g;
    g.Header("GIF89a", 4, 1, kPalette)
        .Control(2, 1, 4)
        .Image(0, 0, 4, 1, Bytes{4, 4, 1, 4})
        .Control(2, 1)
        .Image(0, 0, 4, 1, Bytes{4, 4, 1, 4})
        .Trailer();
    GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), doc));
    EXPECT_TRUE(doc.Composition.IsNull()) << "every frame disposes to the background";
    EXPECT_EQ(PaintToImage(doc, 1).pixel(0, 0), 0u);
    EXPECT_EQ(PaintToImage(doc, 2).pixel(0, 0), Opaque(kWhite));
}

// The palette has two entries; index 1 is green, while 7 and 200 lie past it and show entry 0,
// red.
TEST(Renderer, IndexPastThePaletteShowsItsFirstColour)
{
    GifBytes g;
    g.Header("GIF89a", 3, 1, {kRed, kGreen}).Image(0, 0, 3, 1, Bytes{1, 7, 200}).Trailer();
    GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), doc));
    const QImage f = PaintToImage(doc, 1);
    EXPECT_EQ(f.pixel(0, 0), Opaque(kGreen));
    EXPECT_EQ(f.pixel(1, 0), Opaque(kRed));
    EXPECT_EQ(f.pixel(2, 0), Opaque(kRed));
}

// With no canvas, frame 2 is drawn alone at its place times the scale: x from 4 x 2 = 8 to (4 + 2)
// x 2 - 1 = 11, y from 2 to 4 at scale 1.
TEST(Renderer, FramesWithoutCanvasAreDrawnAloneAtTheirScaledPlace)
{
    GifBytes g;
    g.Header("GIF89a", 10, 10, kPalette)
        .Control(2, 1)
        .Image(0, 0, 10, 10, Filled(10, 10, 1))
        .Control(2, 1)
        .Image(4, 2, 2, 3, Filled(2, 3, 2))
        .Trailer();
    GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), doc));
    doc.Info.ScaleX = 2.0f;
    doc.Info.ScaleY = 1.0f;
    const QImage f2 = PaintToImage(doc, 2, QSize(20, 10));
    // Bounding box of the non-transparent pixels, starting outside the 20 x 10 image.
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            if (qAlpha(f2.pixel(x, y)) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, 8);
    EXPECT_EQ(maxX, 11);
    EXPECT_EQ(minY, 2);
    EXPECT_EQ(maxY, 4);
    EXPECT_EQ(f2.pixel(9, 3), Opaque(kGreen));
    QImage target(20, 10, QImage::Format_ARGB32_Premultiplied);
    target.fill(0);
    QPainter painter(&target);
    EXPECT_FALSE(anigif::PaintFrame(doc, 0, painter)) << "frame 0 is nothing";
}

// Mode 1 flips left to right and 3 both ways; the 5-wide frame at left 2 in a 10-wide picture
// moves to 10 - (2 + 5) = 3, and its pixels flip in the strip.
TEST(Renderer, MirroringMovesFramesAndFlipsTheirPixels)
{
    Bytes pixels{1, 2, 3, 4, 5, 6, 7, 1, 2, 3};
    GifBytes g;
    g.Header("GIF89a", 10, 4, kPalette)
        .Control(1, 1)
        .Image(0, 0, 10, 4, Filled(10, 4, 0))
        .Control(1, 1)
        .Image(2, 1, 5, 2, pixels)
        .Trailer();
    GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), doc));
    const QImage upright = PaintToImage(doc, 2);
    // A copy of the strip, showing that mirroring back undoes the pixel flips exactly.
    const auto stripBefore = doc.Strip.Area(0, doc.Strip.Width(), doc.Strip.Height());

    anigif::MirrorFrames(doc, 0, 1, 1, false, true);
    EXPECT_EQ(doc.Frame(2).Left, 3);
    EXPECT_EQ(doc.Frame(2).Top, 1);
    EXPECT_EQ(PaintToImage(doc, 2), upright.mirrored(true, false));

    anigif::MirrorFrames(doc, 1, 3, 1, false, true);
    EXPECT_EQ(doc.Frame(2).Top, 1); // 4 - (1 + 2)
    EXPECT_EQ(PaintToImage(doc, 2), upright.mirrored(true, true));

    anigif::MirrorFrames(doc, 3, 0, 1, false, true);
    EXPECT_EQ(doc.Frame(2).Left, 2);
    EXPECT_EQ(doc.Strip.Area(0, doc.Strip.Width(), doc.Strip.Height()), stripBefore);
    EXPECT_EQ(PaintToImage(doc, 2), upright);

    // From a frame on: frame 1 keeps its place.
    anigif::MirrorFrames(doc, 0, 1, 2, false, false);
    EXPECT_EQ(doc.Frame(1).Left, 0);
    EXPECT_EQ(doc.Frame(2).Left, 3);
}

} // namespace
