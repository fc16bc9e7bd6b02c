// The GIF reader against hand-made files: the odd cases no encoder writes.
#include "anigif/gif_reader.h"

#include "gif_test_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <string>
#include <vector>

namespace {

using anigif::GifIndex;
using anigif::ParseGifBlocks;
using giftest::Bytes;
using giftest::Filled;
using giftest::GifBytes;
using giftest::TestPalette;

// Returns how many frames ParseGifBlocks indexed into out; every test here reads 0 as the file
// being rejected.
int Parse(const Bytes &bytes, GifIndex &out)
{
    return ParseGifBlocks(bytes, out);
}

// One 4 x 4 image of index 1 under a four-colour global table, with the given signature, so only
// the signature varies between cases.
GifBytes OneImage(const std::string &signature)
{
    GifBytes g;
    g.Header(signature, 4, 4, TestPalette(2)).Image(0, 0, 4, 4, Filled(4, 4, 1)).Trailer();
    return g;
}

TEST(GifReader, SignatureIsCaseInsensitiveAndExact)
{
    // Each signature is paired with the frame count it must yield: letters compare without case,
    // but the first three must be GIF and the version 87a or 89a, so GIF90a, GIF8 a and PNG89a
    // yield 0.
    const struct
    {
        std::string signature;
        int frames;
    } cases[] = {{"GIF89a", 1}, {"gif89a", 1}, {"GiF87A", 1}, {"GIF87a", 1},
                 {"GIF90a", 0}, {"GIF8 a", 0}, {"PNG89a", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.signature);
        GifIndex index;
        EXPECT_EQ(Parse(OneImage(c.signature).Data(), index), c.frames);
    }
    GifIndex index;
    // Input shorter than a full header, three bytes or none at all, also yields 0.
    EXPECT_EQ(Parse(Bytes{'G', 'I', 'F'}, index), 0);
    EXPECT_EQ(Parse(Bytes{}, index), 0);
}

TEST(GifReader, LogicalSizeIsTheLargestFrameEdgeNotTheScreen)
{
    GifBytes g;
    // The 10 x 10 image at offset (5, 5) reaches column and row 15, so the logical size is 15 x 15
    // although the screen says 100 x 100.
    g.Header("GIF89a", 100, 100, TestPalette(2)).Image(5, 5, 10, 10, Filled(10, 10, 0)).Trailer();
    GifIndex index;
    ASSERT_EQ(Parse(g.Data(), index), 1);
    EXPECT_EQ(index.Info.Width, 15);
    EXPECT_EQ(index.Info.Height, 15);

    // A 65535 x 65535 screen with a small image is just a small picture.
    GifBytes huge;
    huge.Header("GIF89a", 65535, 65535, TestPalette(1))
        .Image(0, 0, 3, 2, Filled(3, 2, 1))
        .Trailer();
    ASSERT_EQ(Parse(huge.Data(), index), 1);
    EXPECT_EQ(index.Info.Width, 3);
    EXPECT_EQ(index.Info.Height, 2);
}

TEST(GifReader, LoopCountIsTakenAsStored)
{
    // The loop count is kept without adding one (65535 stays 65535, 0 stays 0 for endless), and a
    // loop sub-block whose length is not 3 is ignored, leaving Loops 0 and HasLoops false.
    const struct
    {
        const char *name;
        int count;
        int subBlockLength;
        int expected;
        bool has;
    } cases[] = {{"three", 3, 3, 3, true},
                 {"endless", 0, 3, 0, true},
                 {"raw, not plus one", 65535, 3, 65535, true},
                 {"odd sub-block length", 7, 5, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GifBytes g;
        g.Header("GIF89a", 2, 2, TestPalette(1))
            .Loop(c.count, c.subBlockLength)
            .Image(0, 0, 2, 2, Filled(2, 2, 0))
            .Trailer();
        GifIndex index;
        ASSERT_EQ(Parse(g.Data(), index), 1);
        EXPECT_EQ(index.Info.Loops, c.expected);
        EXPECT_EQ(index.HasLoops, c.has);
    }
    // Without any loop extension the pair also reads 0 and false, so only HasLoops tells endless
    // from absent.
    GifIndex index;
    ASSERT_EQ(Parse(OneImage("GIF89a").Data(), index), 1);
    EXPECT_EQ(index.Info.Loops, 0);
    EXPECT_FALSE(index.HasLoops);
}

TEST(GifReader, GraphicControlExtensionGoesToTheNextImageOnly)
{
    GifBytes g;
    g.Header("GIF89a", 4, 4, TestPalette(2));
    const int firstControl = static_cast<int>(g.Size());
    // Delay 7 centiseconds becomes 70 ms, disposal 1, and transparent index 3 with the transparent
    // flag set.
    g.Control(1, 7, 3).Image(0, 0, 4, 4, Filled(4, 4, 1));
    const int secondImage = static_cast<int>(g.Size());
    g.Image(0, 0, 2, 2, Filled(2, 2, 2));
    g.Control(2, 1).Control(0, 9).Image(1, 1, 2, 2, Filled(2, 2, 0)); // the second one wins
    g.Control(2, 50).Trailer(); // an extension before the trailer is ignored
    GifIndex index;
    ASSERT_EQ(Parse(g.Data(), index), 3);

    const auto &f1 = index.Frames[0];
    EXPECT_EQ(f1.DelayMs, 70);
    EXPECT_EQ(f1.Disposal, 1);
    EXPECT_EQ(f1.Transparent, 1);
    EXPECT_EQ(f1.TransIndex, 3);
    // A frame's Offset is where its control extension begins, while its block starts at the image
    // descriptor 8 bytes later, the size of one control extension as GifBytes::ControlPacked
    // writes it.
    EXPECT_EQ(f1.Offset, firstControl);
    EXPECT_EQ(index.Blocks[0].BlockStart, firstControl + 8);

    const auto &f2 = index.Frames[1];
    // The second image has no control extension of its own, so nothing of the first carries over
    // and its Offset equals its block start.
    EXPECT_EQ(f2.DelayMs, 0);
    EXPECT_EQ(f2.Transparent, 0);
    EXPECT_EQ(f2.Disposal, 0);
    EXPECT_EQ(f2.Offset, secondImage);
    EXPECT_EQ(index.Blocks[1].BlockStart, secondImage);

    // Of the two control extensions before the third image only the later counts: delay 9 gives 90
    // ms and disposal 0.
    EXPECT_EQ(index.Frames[2].DelayMs, 90);
    EXPECT_EQ(index.Frames[2].Disposal, 0);
}

TEST(GifReader, DisposalIsNormalised)
{
    // The disposal field is bits 2 to 4 of packed: 0x1C holds 7 and 0x10 holds 4, both read as 0;
    // 0x0C holds 3, read as 0 on the first frame, which has nothing earlier to restore, and as 3
    // on the second.
    const struct
    {
        std::uint8_t packed;
        int onFirst;
        int onSecond;
    } cases[] = {{0x1C, 0, 0}, {0x0C, 0, 3}, {0x08, 2, 2}, {0x04, 1, 1}, {0x10, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "packed 0x" << std::hex << int{c.packed});
        GifBytes g;
        g.Header("GIF89a", 2, 2, TestPalette(1))
            .ControlPacked(c.packed, 0)
            .Image(0, 0, 2, 2, Filled(2, 2, 0))
            .ControlPacked(c.packed, 0)
            .Image(0, 0, 2, 2, Filled(2, 2, 0))
            .Trailer();
        GifIndex index;
        ASSERT_EQ(Parse(g.Data(), index), 2);
        EXPECT_EQ(index.Frames[0].Disposal, c.onFirst);
        EXPECT_EQ(index.Frames[1].Disposal, c.onSecond);
    }
}

TEST(GifReader, ZeroBytesBetweenBlocksAreSkipped)
{
    GifBytes g;
    // Stray zero bytes before and after a comment and between images are skipped without ending
    // the parse, so both images count.
    g.Header("GIF89a", 2, 2, TestPalette(1))
        .Raw({0, 0, 0})
        .Comment("between")
        .Raw({0})
        .Image(0, 0, 2, 2, Filled(2, 2, 1))
        .Raw({0, 0})
        .Image(0, 0, 1, 1, Filled(1, 1, 0))
        .Trailer();
    GifIndex index;
    EXPECT_EQ(Parse(g.Data(), index), 2);
}

TEST(GifReader, LocalTablesAreNumberedInFileOrder)
{
    GifBytes g;
    g.Header("GIF89a", 4, 4, TestPalette(2))
        .Image(0, 0, 4, 4, Filled(4, 4, 0), TestPalette(4, 1))
        .Image(0, 0, 4, 4, Filled(4, 4, 0))
        .Image(0, 0, 4, 4, Filled(4, 4, 0), TestPalette(1, 2))
        .Trailer();
    GifIndex index;
    ASSERT_EQ(Parse(g.Data(), index), 3);
    // PalIndex 0 is the global table and each local table takes the next number as it appears, so
    // the frame without its own table keeps 0.
    EXPECT_EQ(index.Frames[0].PalIndex, 1);
    EXPECT_EQ(index.Frames[1].PalIndex, 0);
    EXPECT_EQ(index.Frames[2].PalIndex, 2);
    ASSERT_EQ(index.Palettes.size(), 3u);
    EXPECT_EQ(index.Palettes[0].Colors, TestPalette(2));
    EXPECT_EQ(index.Palettes[1].Colors, TestPalette(4, 1));
    EXPECT_EQ(index.Palettes[2].Colors, TestPalette(1, 2));
}

TEST(GifReader, AnImageWithoutAnyColourTableFailsTheWholeFile)
{
    GifBytes g;
    // The global table is empty and only the first image has a local one; the second image has no
    // table at all, which makes the parse return 0 and keep no frames rather than drop just that
    // image.
    g.Header("GIF89a", 4, 4, {})
        .Image(0, 0, 4, 4, Filled(4, 4, 0), TestPalette(1))
        .Image(0, 0, 4, 4, Filled(4, 4, 0))
        .Trailer();
    GifIndex index;
    EXPECT_EQ(Parse(g.Data(), index), 0);
    EXPECT_TRUE(index.Frames.empty());
}

TEST(GifReader, ApplicationExtensionOfSizeZeroEndsTheParse)
{
    GifBytes g;
    // An application extension whose block size byte is 0 stops the parse there: the image before
    // it counts, the one after does not.
    g.Header("GIF89a", 2, 2, TestPalette(1))
        .Image(0, 0, 2, 2, Filled(2, 2, 0))
        .Raw({0x21, 0xFF, 0x00, 0x00})
        .Image(0, 0, 2, 2, Filled(2, 2, 1))
        .Trailer();
    GifIndex index;
    EXPECT_EQ(Parse(g.Data(), index), 1);
}

// Three images; cutting the file anywhere keeps exactly the images whose block terminator lies
// inside the cut, and every block the reader reports lies inside the bytes it was given.
TEST(GifReader, TruncatedFileKeepsOnlyCompleteImages)
{
    GifBytes g;
    // The second image carries a local table so cuts also fall inside a table; imageEnds records
    // the offset just past each image's terminator.
    g.Header("GIF89a", 20, 20, TestPalette(3)).Loop(2);
    std::vector<std::size_t> imageEnds;
    for (int i = 0; i < 3; ++i) {
        g.Control(1, 5);
        Bytes pixels(400);
        for (std::size_t p = 0; p < pixels.size(); ++p)
            pixels[p] = static_cast<std::uint8_t>((p * 7 + static_cast<std::size_t>(i)) & 7);
        g.Image(0, 0, 20, 20, pixels, i == 1 ? TestPalette(3, 9) : std::vector<std::uint32_t>{});
        imageEnds.push_back(g.Size());
    }
    g.Trailer();
    const Bytes &whole = g.Data();
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        GifIndex index;
        const int frames = ParseGifBlocks(prefix, index);
        // An image counts only once the cut reaches its end, e.g. a cut one byte short of the
        // first image's terminator gives 0 frames.
        const int expected = static_cast<int>(std::count_if(
            imageEnds.begin(), imageEnds.end(), [&](std::size_t e) { return e <= cut; }));
        ASSERT_EQ(frames, expected) << "cut at " << cut;
        for (const auto &b : index.Blocks)
            ASSERT_LE(static_cast<std::size_t>(b.BlockStart + b.BlockSize), cut)
                << "cut at " << cut;
    }
}

TEST(GifReader, EndOfDataInsideASubBlockDropsThatImage)
{
    GifBytes g;
    // The raw bytes are a descriptor for a 2 x 2 image at (0, 0) with no local table, minimum code
    // size 8, then a data sub-block whose bytes run out before its announced length.
    g.Header("GIF89a", 2, 2, TestPalette(1))
        .Image(0, 0, 2, 2, Filled(2, 2, 0))
        .Raw({0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 8, 0x40, 1, 2, 3}); // 64 bytes announced, 3 there
    GifIndex index;
    EXPECT_EQ(Parse(g.Data(), index), 1);
}

TEST(GifReader, BlockSpansDescriptorToTerminator)
{
    GifBytes g;
    g.Header("GIF89a", 3, 3, TestPalette(1));
    const auto start = static_cast<int>(g.Size());
    // The image has its own table, so BlockSize covers descriptor, local table, data sub-blocks
    // and the zero terminator checked below.
    g.Image(0, 0, 3, 3, Filled(3, 3, 1), TestPalette(2));
    const auto end = static_cast<int>(g.Size());
    g.Trailer();
    GifIndex index;
    ASSERT_EQ(Parse(g.Data(), index), 1);
    EXPECT_EQ(index.Blocks[0].BlockStart, start);
    EXPECT_EQ(index.Blocks[0].BlockSize, end - start);
    EXPECT_EQ(g.Data()[static_cast<std::size_t>(end - 1)], 0);
}

} // namespace
