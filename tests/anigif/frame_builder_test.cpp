// The frame builder: the canvas decision, the one-frame GIFs and the indices the picture loader
// gives back, with hand-made files for the cases encoders never write.
#include "anigif/frame_builder.h"

#include "anigif/gif_document.h"
#include "anigif_pipeline.h"
#include "gif_test_bytes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using anigif::BuildPlan;
using anigif::GifDocument;
using anigif::GifFrame;
using anigif::GifIndex;
using giftest::Bytes;
using giftest::Filled;
using giftest::GifBytes;
using giftest::TestPalette;

// One survey case: the frames on a screen of width x height, whether only the first frame is
// wanted, and the Canvas and Mask flags the plan must come out with.
struct SurveyCase
{
    const char *name;
    std::vector<GifFrame> frames;
    int width, height;
    bool firstOnly;
    bool canvas, mask;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const SurveyCase &c, std::ostream *os)
{
    *os << c.name;
}

// A frame with only its place, size, disposal and transparent flag set; every other member keeps
// GifFrame's default.
GifFrame F(int w, int h, int disposal, bool transparent = false, int left = 0, int top = 0)
{
    GifFrame f;
    f.Left = left;
    f.Top = top;
    f.Width = w;
    f.Height = h;
    f.Disposal = static_cast<std::uint8_t>(disposal);
    f.Transparent = transparent ? 1 : 0;
    return f;
}

class Survey : public testing::TestWithParam<SurveyCase>
{};

TEST_P(Survey, DecidesCanvasAndMask)
{
    const SurveyCase &c = GetParam();
    GifIndex index;
    index.Frames = c.frames;
    // Blocks gets one empty entry per frame, so its count matches the frames.
    index.Blocks.resize(c.frames.size());
    index.Info.Width = c.width;
    index.Info.Height = c.height;
    const BuildPlan plan = anigif::SurveyFrames(index, c.firstOnly);
    EXPECT_EQ(plan.Canvas, c.canvas);
    EXPECT_EQ(plan.Mask, c.mask);
}

// Each case is one or two frames on an 8x8 screen; F takes width, height, disposal, transparent,
// left and top. The first frame of "transparent later, first narrow" is 6 wide and leaves columns
// 6 and 7 uncovered, and that case expects a mask with the canvas. The full-width first frame of
// the case before it expects the canvas alone.
INSTANTIATE_TEST_SUITE_P(
    FrameBuilder, Survey,
    testing::Values(
        SurveyCase{"all dispose to background",
                   {F(8, 8, 2), F(4, 4, 2, true, 2, 2)},
                   8,
                   8,
                   false,
                   false,
                   false},
        SurveyCase{"opaque full frames kept", {F(8, 8, 1), F(8, 8, 1)}, 8, 8, false, true, false},
        SurveyCase{"single transparent frame", {F(8, 8, 0, true)}, 8, 8, false, false, false},
        SurveyCase{
            "restore previous", {F(8, 8, 1), F(4, 4, 3, false, 1, 1)}, 8, 8, false, true, true},
        SurveyCase{"background then kept", {F(8, 8, 2), F(8, 8, 1)}, 8, 8, false, true, true},
        SurveyCase{
            "first frame transparent", {F(8, 8, 1, true), F(8, 8, 1)}, 8, 8, false, true, true},
        SurveyCase{"transparent later, first full",
                   {F(8, 8, 0), F(4, 4, 0, true, 1, 1)},
                   8,
                   8,
                   false,
                   true,
                   false},
        SurveyCase{"transparent later, first narrow",
                   {F(6, 8, 0), F(8, 4, 0, true)},
                   8,
                   8,
                   false,
                   true,
                   true},
        SurveyCase{"designer: first frame only",
                   {F(8, 8, 1), F(4, 4, 3, true)},
                   8,
                   8,
                   true,
                   false,
                   false}),
    [](const testing::TestParamInfo<SurveyCase> &info) {
        // Test names allow only letters, digits and underscores, so every other character becomes
        // '_': "designer: first frame only" gives "designer__first_frame_only".
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Index i of a w x h pattern is (31i + 7seed + i/3) mod modulo; with seed 1, index 0 is 7 and
// index 3 is 101. modulo keeps every index below the colour count the caller pairs it with.
Bytes Pattern(int w, int h, int seed, int modulo = 256)
{
    Bytes p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(seed) * 7 + i / 3) %
                                         static_cast<std::size_t>(modulo));
    return p;
}

// Cuts the frame's rectangle out of the strip from its column offset and size, and compares it
// with the expected indices row by row; frames are numbered from 1.
void ExpectFrameIndices(const GifDocument &doc, int frameNo, const Bytes &expected)
{
    const GifFrame &f = doc.Frame(frameNo);
    EXPECT_EQ(doc.Strip.Area(f.Offset, f.Width, f.Height), expected) << "frame " << frameNo;
}

TEST(FrameBuilder, StripHoldsFramesSideBySideAsIndices)
{
    const Bytes p1 = Pattern(10, 8, 1), p2 = Pattern(20, 16, 2), p3 = Pattern(30, 12, 3);
    GifBytes g;
    g.Header("GIF89a", 30, 16, TestPalette(8))
        .Control(1, 10)
        .Image(0, 0, 10, 8, p1)
        .Control(1, 10)
        .Image(0, 0, 20, 16, p2)
        .Image(0, 0, 30, 12, p3)
        .Trailer();
    GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), doc));
    // Frames of 10x8, 20x16 and 30x12 give a strip 60 wide, the sum of the widths, and 16 high,
    // the tallest. Each offset is the sum of the widths before it: 0, 10 and 30.
    EXPECT_EQ(doc.Strip.Width(), 60);
    EXPECT_EQ(doc.Strip.Height(), 16);
    EXPECT_EQ(doc.Frame(1).Offset, 0);
    EXPECT_EQ(doc.Frame(2).Offset, 10);
    EXPECT_EQ(doc.Frame(3).Offset, 30);
    ExpectFrameIndices(doc, 1, p1);
    ExpectFrameIndices(doc, 2, p2);
    ExpectFrameIndices(doc, 3, p3);
    // Below a shorter frame its columns stay 0.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(doc.Strip.At(x, 12), 0);

    // With firstOnly the strip holds the first frame alone, 10x8, though the file has three
    // images.
    GifDocument first;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), first, true));
    EXPECT_EQ(first.Strip.Width(), 10);
    EXPECT_EQ(first.Strip.Height(), 8);
    ExpectFrameIndices(first, 1, p1);
}

TEST(FrameBuilder, OneFrameGifCarriesTheIdentityPalette)
{
    GifBytes g;
    g.Header("gif89a", 40, 40, TestPalette(2))
        .Control(2, 4, 5)
        .Image(3, 4, 6, 5, Pattern(6, 5, 0, 16), TestPalette(4, 3))
        .Trailer();
    GifIndex index;
    ASSERT_EQ(anigif::ParseGifBlocks(g.Data(), index), 1);
    anigif::FrameGifWriter writer;
    writer.Prepare(g.Data(), index.Blocks[0].BlockSize);
    // The one-frame file for frame 0, placed at (3, 4) with disposal 2, delay 4, transparent index
    // 5 and its own palette.
    const auto gif = writer.Build(g.Data(), index.Frames[0], index.Blocks[0], true);
    // Header 13 bytes, the 256-entry global table 768, the graphic control extension 8, the
    // frame's block as the index measured it, and the trailer 1.
    ASSERT_EQ(gif.size(),
              13u + 768u + 8u + static_cast<std::size_t>(index.Blocks[0].BlockSize) + 1u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    // The file's screen is the frame's own 6x5, not the source's 40x40.
    EXPECT_EQ(gif[6] | gif[7] << 8, 6);
    EXPECT_EQ(gif[8] | gif[9] << 8, 5);
    // 0x80 is the global-table flag, and the low three bits 7 give 2^(7+1) = 256 entries.
    EXPECT_EQ(gif[10] & 0x87, 0x87);
    // Entry i is (0, 0, i), so a decoder's colours give back the indices.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(gif[13 + 3 * i], 0);
        ASSERT_EQ(gif[13 + 3 * i + 1], 0);
        ASSERT_EQ(gif[13 + 3 * i + 2], i);
    }
    // 781 = 13 + 768: the control extension comes right after the header and the table.
    const std::size_t control = 781;
    EXPECT_EQ(gif[control], 0x21);
    EXPECT_EQ(gif[control + 1], 0xF9);
    // Bit 0 of the extension's packed byte is the transparency flag and bits 2 to 4 are the
    // disposal, so index 5 no longer makes pixels clear while disposal 2 survives.
    EXPECT_EQ(gif[control + 3] & 1, 0) << "transparency must be cleared";
    EXPECT_EQ((gif[control + 3] >> 2) & 7, 2) << "disposal kept";
    // The descriptor follows the 8-byte extension. Left and top are 0 because the frame fills its
    // own screen, and the local table starts after the descriptor's 10 bytes, again as (0, 0, i).
    const std::size_t image = control + 8;
    EXPECT_EQ(gif[image], 0x2C);
    for (std::size_t b = 1; b <= 4; ++b)
        EXPECT_EQ(gif[image + b], 0) << "left and top are 0";
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(gif[image + 10 + 3 * i], 0);
        ASSERT_EQ(gif[image + 10 + 3 * i + 2], i);
    }
    EXPECT_EQ(gif.back(), 0x3B);
}

TEST(FrameBuilder, DecodesTransparentLocalAndInterlacedFramesToTheirIndices)
{
    // A local palette, a transparent frame whose transparent index is its own first pixel, and two
    // interlaced images of 5 and 19 rows. Each must come back as its raw indices, the transparent
    // one included.
    const Bytes local = Pattern(7, 6, 4, 16);
    const Bytes transparent = Pattern(9, 9, 5, 64);
    const Bytes shortInterlaced = Pattern(11, 5, 6);
    const Bytes tallInterlaced = Pattern(3, 19, 7);
    GifBytes g;
    g.Header("GIF87a", 11, 19, TestPalette(8))
        .Image(0, 0, 7, 6, local, TestPalette(4))
        .Control(1, 0, transparent[0])
        .Image(1, 1, 9, 9, transparent)
        .Image(0, 0, 11, 5, shortInterlaced, {}, true)
        .Image(0, 0, 3, 19, tallInterlaced, {}, true)
        .Trailer();
    GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), doc));
    ExpectFrameIndices(doc, 1, local);
    ExpectFrameIndices(doc, 2, transparent);
    ExpectFrameIndices(doc, 3, shortInterlaced);
    ExpectFrameIndices(doc, 4, tallInterlaced);
}

TEST(FrameBuilder, FrameTheLoaderRefusesStaysBlankAndTheOthersDecode)
{
    const Bytes p = Pattern(4, 4, 1, 4);
    GifBytes g;
    g.Header("GIF89a", 4, 4, TestPalette(2))
        .Image(0, 0, 4, 4, p)
        .Image(0, 0, 4, 4, p, {}, false, 13)                               // code size past 12
        .Raw({0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 8, 3, 0xFF, 0xFF, 0xFF, 0}) // codes past the table
        .Image(0, 0, 4, 4, p)
        .Trailer();
    GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), doc));
    // Refused frames still count, so the document has all four.
    ASSERT_EQ(doc.FrameCount(), 4);
    ExpectFrameIndices(doc, 1, p);
    // Frame 2, with code size 13, reads as index 0 throughout.
    ExpectFrameIndices(doc, 2, Filled(4, 4, 0));
    ExpectFrameIndices(doc, 4, p);
}

// Cut anywhere, a file loads the images whose data ends inside the cut, decodes them like the
// whole file does, and no copy reads past the bytes (the sanitizer build watches that).
TEST(FrameBuilder, EveryPrefixOfAFileBuildsOnlyItsCompleteImages)
{
    GifBytes g;
    g.Header("GIF89a", 12, 10, TestPalette(4)).Loop(0);
    std::vector<std::size_t> ends;
    for (int i = 0; i < 3; ++i) {
        // Frame 0 has disposal 1 and no transparency. Frame 1 has disposal 3 and a local palette.
        // Frame 2 is transparent at index 0 and interlaced. Frame i sits at (i, i) and is i
        // smaller in each direction.
        g.Control(i == 1 ? 3 : 1, 5, i == 2 ? 0 : -1);
        g.Image(i, i, 12 - i, 10 - i, Pattern(12 - i, 10 - i, i, 16),
                i == 1 ? TestPalette(4, 5) : std::vector<std::uint32_t>{}, i == 2);
        // The byte count just after each image's data; a prefix at least this long contains that
        // image.
        ends.push_back(g.Size());
    }
    g.Trailer();
    GifDocument whole;
    ASSERT_TRUE(giftest::LoadDocument(g.Data(), whole));
    // Every cut from 0 to the whole size, both ends included.
    for (std::size_t cut = 0; cut <= g.Size(); ++cut) {
        // A copy of exactly the prefix, so that reading past it is reading past an allocation.
        const std::vector<std::uint8_t> prefix(g.Data().begin(),
                                               g.Data().begin() + static_cast<std::ptrdiff_t>(cut));
        GifDocument doc;
        const bool loaded = giftest::LoadDocument(prefix, doc);
        // The images whose data ends at or before the cut; a cut between the first and second end
        // gives 1.
        const auto complete = static_cast<int>(
            std::count_if(ends.begin(), ends.end(), [&](std::size_t e) { return e <= cut; }));
        // A prefix loads exactly when it holds a complete image. It then has that many frames,
        // with the same indices as the whole file.
        ASSERT_EQ(loaded, complete > 0) << "cut at " << cut;
        if (!loaded)
            continue;
        ASSERT_EQ(doc.FrameCount(), complete) << "cut at " << cut;
        for (int k = 1; k <= complete; ++k) {
            const auto &a = doc.Frame(k);
            const auto &b = whole.Frame(k);
            ASSERT_EQ(doc.Strip.Area(a.Offset, a.Width, a.Height),
                      whole.Strip.Area(b.Offset, b.Width, b.Height))
                << "cut at " << cut << ", frame " << k;
        }
    }
}

TEST(FrameBuilder, RefusesStripsAndCanvasesBeyondTheBudget)
{
    // 65535 x 65535 announced with a few bytes of data: refused before anything is allocated.
    GifBytes huge;
    huge.Header("GIF89a", 65535, 65535, TestPalette(1))
        .Image(0, 0, 65535, 65535, Filled(2, 2, 1))
        .Trailer();
    GifDocument doc;
    // ParseGifBlocks still counts the image; Begin does the refusing, and the strip stays null.
    EXPECT_EQ(anigif::ParseGifBlocks(huge.Data(), doc), 1);
    anigif::FrameBuild build;
    EXPECT_FALSE(build.Begin(doc, huge.Data(), false));
    EXPECT_TRUE(doc.Strip.IsNull());

    // Many frames that are small alone but too wide together.
    GifBytes wide;
    wide.Header("GIF89a", 8, 8, TestPalette(1));
    for (int i = 0; i < 5; ++i)
        wide.Control(1, 0).Image(0, 0, 60000, 60, Filled(2, 2, 0));
    wide.Trailer();
    ASSERT_EQ(anigif::ParseGifBlocks(wide.Data(), doc), 5);
    EXPECT_FALSE(build.Begin(doc, wide.Data(), false));

    // A canvas beyond the budget: two small frames far apart.
    GifBytes apart;
    apart.Header("GIF89a", 8, 8, TestPalette(1))
        .Control(1, 0)
        .Image(0, 0, 2, 2, Filled(2, 2, 0))
        .Control(1, 0)
        .Image(60000, 60000, 2, 2, Filled(2, 2, 0))
        .Trailer();
    ASSERT_EQ(anigif::ParseGifBlocks(apart.Data(), doc), 2);
    // The strip would be only 4 wide, but the second frame at (60000, 60000) needs a canvas
    // reaching past 60000 both ways; Composition stays null.
    EXPECT_FALSE(build.Begin(doc, apart.Data(), false));
    EXPECT_TRUE(doc.Composition.IsNull());
}

TEST(FrameBuilder, ZeroSizedFrames)
{
    // A single frame of width 0 gives no strip, so the load fails.
    GifBytes zero;
    zero.Header("GIF89a", 4, 4, TestPalette(1)).Image(0, 0, 0, 4, {}).Trailer();
    GifDocument doc;
    ASSERT_EQ(anigif::ParseGifBlocks(zero.Data(), doc), 1);
    anigif::FrameBuild build;
    EXPECT_FALSE(build.Begin(doc, zero.Data(), false));

    // Among others it is simply a frame that draws nothing.
    GifBytes mixed;
    mixed.Header("GIF89a", 4, 4, TestPalette(1))
        .Control(1, 0)
        .Image(0, 0, 4, 4, Filled(4, 4, 1))
        .Control(1, 0)
        .Image(2, 2, 0, 0, {})
        .Trailer();
    // Frame 1 has disposal 1, so painting frame 2, a 0x0 frame at (2, 2), must give the same
    // picture as frame 1.
    ASSERT_TRUE(giftest::LoadDocument(mixed.Data(), doc));
    const QImage before = giftest::PaintToImage(doc, 1);
    EXPECT_EQ(giftest::PaintToImage(doc, 2), before);
}

} // namespace
