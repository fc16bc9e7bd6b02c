// The control against independent GIF tools, on a corpus the tools make at test time: the frame
// table against giftext and gifsicle, the decoded indices against gifbuild's dump, the composed
// frames at stretch 4 against ImageMagick's -coalesce, and mirroring against -flop and -flip;
// and pictures of every disposal, each frame painted twice, against -coalesce.
#include "anigif/uc_ani_gif.h"

#include "anigif/canvas.h"
#include "anigif/gif_document.h"
#include "anigif/gif_reader.h"
#include "anigif_pipeline.h"
#include "gif_test_bytes.h"
#include "gif_tools.h"

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using giftest::ConvertCoalesce;
using giftest::RunTool;

// Each parameter names a corpus picture; SetUp has giftest::Fixture write it into the temporary
// directory, keeping its path for the tools and its bytes for the control.
class ToolCorpus : public testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        gif = giftest::Fixture(GetParam(), dir.path());
        // An empty path means the fixture could not be made.
        ASSERT_FALSE(gif.isEmpty());
        QFile f(gif);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }

    // Views bytes as unsigned for the parser; valid only while bytes is alive and unchanged.
    std::span<const std::uint8_t> Span() const
    {
        return {reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                static_cast<std::size_t>(bytes.size())};
    }

    QTemporaryDir dir;
    QString gif;
    QByteArray bytes;
};

// The disposal the parser should report for the value the tool prints: above 3 becomes 0, and 3 on
// the first frame becomes 0; 3 on a later frame stays 3 and 5 on any frame gives 0.
int NormalisedDisposal(int stored, bool first)
{
    if (stored > 3 || (stored == 3 && first))
        return 0;
    return stored;
}

// Both tools must find as many images as ParseGifBlocks, and each frame must agree with both on
// place, size, delay, disposal, transparency and local table.
TEST_P(ToolCorpus, FrameTableMatchesGiftextAndGifsicle)
{
    const giftest::ToolResult text = RunTool("giftext", {gif}, dir.path());
    ASSERT_TRUE(text.ok) << text.error.toStdString();
    const giftest::ToolResult info = RunTool("gifsicle", {"-I", gif}, dir.path());
    ASSERT_TRUE(info.ok) << info.error.toStdString();
    const auto tf = giftest::ParseGiftext(text.out);
    const auto gs = giftest::ParseGifsicleInfo(info.out);

    anigif::GifIndex index;
    const int n = anigif::ParseGifBlocks(Span(), index);
    ASSERT_GT(n, 0);
    ASSERT_EQ(static_cast<std::size_t>(n), tf.size());
    ASSERT_EQ(static_cast<std::size_t>(n), gs.frames.size());
    // Furthest right and bottom edges over all frames, as giftext reports them.
    int right = 0, bottom = 0;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i + 1);
        const auto &ours = index.Frames[static_cast<std::size_t>(i)];
        const auto &t = tf[static_cast<std::size_t>(i)];
        const auto &g = gs.frames[static_cast<std::size_t>(i)];
        EXPECT_EQ(ours.Left, t.left);
        EXPECT_EQ(ours.Top, t.top);
        EXPECT_EQ(ours.Width, t.width);
        EXPECT_EQ(ours.Height, t.height);
        EXPECT_EQ(ours.Left, g.left);
        EXPECT_EQ(ours.Top, g.top);
        EXPECT_EQ(ours.Width, g.width);
        EXPECT_EQ(ours.Height, g.height);
        // The parser's delay is ten times the tools' value in hundredths: 7 gives 70.
        EXPECT_EQ(ours.DelayMs, t.delayCs * 10);
        EXPECT_EQ(ours.DelayMs, g.delayCs * 10);
        EXPECT_EQ(ours.Disposal, NormalisedDisposal(t.disposal, i == 0));
        // The tools print a negative index when a frame has no transparency.
        EXPECT_EQ(ours.Transparent != 0, t.transIndex >= 0);
        EXPECT_EQ(ours.Transparent != 0, g.transIndex >= 0);
        if (ours.Transparent) {
            EXPECT_EQ(ours.TransIndex, t.transIndex);
            EXPECT_EQ(ours.TransIndex, g.transIndex);
        }
        // A PalIndex above 0 stands for a local colour table.
        EXPECT_EQ(ours.PalIndex > 0, t.localTable);
        EXPECT_EQ(ours.PalIndex > 0, g.localTable);
        // Interlacing is compared only between the two tools.
        EXPECT_EQ(t.interlaced, g.interlaced);
        right = std::max(right, t.left + t.width);
        bottom = std::max(bottom, t.top + t.height);
    }
    // The parser's picture size is the extent of the frames, not the header's screen size.
    EXPECT_EQ(index.Info.Width, right);
    EXPECT_EQ(index.Info.Height, bottom);
    EXPECT_EQ(index.HasLoops, gs.hasLoop);
    EXPECT_EQ(index.Info.Loops, gs.loop) << "the stored count, as gifsicle prints it";
    // The corpus is made so that the picture fills the screen; the comparisons below rely on it.
    EXPECT_EQ(index.Info.Width, gs.screenWidth);
    EXPECT_EQ(index.Info.Height, gs.screenHeight);
}

TEST_P(ToolCorpus, IndicesMatchGifbuildDump)
{
    const giftest::ToolResult dump = RunTool("gifbuild", {"-d", gif}, dir.path());
    ASSERT_TRUE(dump.ok) << dump.error.toStdString();
    QString error;
    const auto images = giftest::ParseGifbuildDump(dump.out, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    anigif::GifDocument doc;
    ASSERT_TRUE(giftest::LoadDocument(Span(), doc));
    // One dumped image per document frame; each frame's indices lie in the strip from its Offset,
    // row by row.
    ASSERT_EQ(images.size(), static_cast<std::size_t>(doc.FrameCount()));
    for (int k = 1; k <= doc.FrameCount(); ++k) {
        SCOPED_TRACE(testing::Message() << "frame " << k);
        const auto &f = doc.Frame(k);
        const auto &img = images[static_cast<std::size_t>(k - 1)];
        ASSERT_EQ(img.width, f.Width);
        ASSERT_EQ(img.height, f.Height);
        const auto ours = doc.Strip.Area(f.Offset, f.Width, f.Height);
        ASSERT_EQ(ours.size(), img.indices.size());
        std::size_t wrong = 0, first = 0;
        for (std::size_t p = 0; p < ours.size(); ++p)
            if (ours[p] != img.indices[p] && wrong++ == 0)
                first = p;
        // The first mismatch as (x, y): with width 10, p = 23 gives (3, 2).
        EXPECT_EQ(wrong, 0u) << "first at (" << first % static_cast<std::size_t>(f.Width) << ", "
                             << first / static_cast<std::size_t>(f.Width)
                             << "): " << int{ours[first]} << " for " << int{img.indices[first]};
    }
}

// What the control draws for each frame at Stretch 4, over a transparent target.
std::vector<QImage> ControlFrames(const QByteArray &gif, int mirror, int mirrorFromFrame = 0)
{
    // Autofill is off so pixels the control leaves transparent stay transparent in the zero-filled
    // image; SetMirrored takes 0 for none, 1 for left-right and 2 for top-bottom, as the
    // comparisons with -flop and -flip show.
    ucAniGIF w;
    w.setAutoFillBackground(false);
    w.SetStretch(4);
    w.SetDelayAnimation(0);
    w.SetMirrored(mirror);
    std::vector<QImage> frames;
    // A failed load returns no frames, which ExpectSamePictures then reports as a count mismatch.
    if (!w.LoadAnimatedGIF_Array(gif))
        return frames;
    for (int k = 1; k <= w.FrameCount(); ++k) {
        // SetAction(3) is used to step to the next frame before each one after the first.
        if (k > 1)
            w.SetAction(3);
        // Mirroring switches on just before rendering frame mirrorFromFrame; 0 never switches.
        if (mirrorFromFrame != 0 && k == mirrorFromFrame)
            w.SetMirrored(1);
        QImage img(w.size(), QImage::Format_ARGB32);
        img.fill(0);
        w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
        frames.push_back(img);
    }
    return frames;
}

// Opaque pixels must have the same colour; transparent ones must be transparent in both.
void ExpectSamePictures(const std::vector<QImage> &ours, const std::vector<QImage> &theirs)
{
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t k = 0; k < ours.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "frame " << k + 1);
        ASSERT_EQ(ours[k].size(), theirs[k].size());
        int wrong = 0;
        QString firstWrong;
        for (int y = 0; y < ours[k].height(); ++y) {
            for (int x = 0; x < ours[k].width(); ++x) {
                const QRgb a = ours[k].pixel(x, y), b = theirs[k].pixel(x, y);
                const bool same = qAlpha(b) == 0
                                      ? qAlpha(a) == 0
                                      : qAlpha(a) == 255 && (a & 0xFFFFFF) == (b & 0xFFFFFF);
                if (!same && wrong++ == 0)
                    firstWrong = QStringLiteral("(%1, %2): ours %3, convert %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(a, 8, 16, QChar('0'))
                                     .arg(b, 8, 16, QChar('0'));
            }
        }
        EXPECT_EQ(wrong, 0) << "first " << firstWrong.toStdString();
    }
}

TEST_P(ToolCorpus, ComposedFramesMatchConvertCoalesce)
{
    QString error;
    const auto theirs = ConvertCoalesce(gif, {}, dir.path(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ExpectSamePictures(ControlFrames(bytes, 0), theirs);
}

// Mode 1 is checked against -flop and mode 2 against -flip, each mirrored from the load.
TEST_P(ToolCorpus, MirroredFramesMatchConvertFlopAndFlip)
{
    QString error;
    const auto flopped = ConvertCoalesce(gif, {"-flop"}, dir.path(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const auto flipped = ConvertCoalesce(gif, {"-flip"}, dir.path(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    {
        SCOPED_TRACE("horizontal from the load");
        ExpectSamePictures(ControlFrames(bytes, 1), flopped);
    }
    {
        SCOPED_TRACE("vertical from the load");
        ExpectSamePictures(ControlFrames(bytes, 2), flipped);
    }
    // Mirrored while playing: the frames and the composition so far flip together.
    const auto switched = ControlFrames(bytes, 0, static_cast<int>(flopped.size() + 1) / 2 + 1);
    const auto upright = ConvertCoalesce(gif, {}, dir.path(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const std::size_t from = (flopped.size() + 1) / 2;
    std::vector<QImage> expected(upright.begin(),
                                 upright.begin() + static_cast<std::ptrdiff_t>(from));
    expected.insert(expected.end(), flopped.begin() + static_cast<std::ptrdiff_t>(from),
                    flopped.end());
    SCOPED_TRACE("horizontal from the middle");
    ExpectSamePictures(switched, expected);
}

// The pieces of the disposal pictures, drawn by ImageMagick once: a 24 x 16 picture that runs
// from blue at the left to red and has a black stripe at its right, and below it three 8 x 6 blocks
// (lime, blue, white) whose right three columns are black. Black becomes the transparent colour
// where asked.
bool MakeDisposalPieces(const QString &dir)
{
    const giftest::ToolResult r = RunTool(
        "convert",
        QStringLiteral("( -size 16x16 gradient:red-blue -rotate 90 -size 8x16 xc:black +append ) "
                       "( ( -size 5x6 xc:lime -size 3x6 xc:black +append ) "
                       "( -size 5x6 xc:blue -size 3x6 xc:black +append ) "
                       "( -size 5x6 xc:white -size 3x6 xc:black +append ) +append ) "
                       "-append pieces.gif")
            .split(' '),
        dir);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.ok;
}

// gifsicle puts four frames together from the pieces: frame 1 covers the picture, frames 2 to 4
// are smaller and overlap, each with the disposal given.
QStringList DisposalPicture(const char *firstDisposal, const char *restDisposal, bool transparent,
                            const QString &out)
{
    // With transparent set, black becomes the transparent colour of every frame; otherwise no
    // frame has one.
    const QString clear =
        transparent ? QStringLiteral("--transparent=#000000") : QStringLiteral("--no-transparent");
    // The options come again before each pieces.gif, so each frame gets its own crop, place and
    // disposal.
    QStringList a{"--logical-screen=24x16", "--loopcount=forever", "--delay=10"};
    a << QStringLiteral("--disposal=%1").arg(firstDisposal) << "--crop=0,0+24x16"
      << "--position=0,0" << clear << "pieces.gif";
    const struct
    {
        const char *piece, *at;
    } frames[] = {{"0,16+8x6", "3,2"}, {"8,16+8x6", "7,5"}, {"16,16+8x6", "12,8"}};
    for (const auto &f : frames)
        a << QStringLiteral("--disposal=%1").arg(restDisposal)
          << QStringLiteral("--crop=%1").arg(f.piece) << QStringLiteral("--position=%1").arg(f.at)
          << clear << "pieces.gif";
    return a << "-o" << out;
}
// Every frame painted twice in a row (as any expose paints it again) at Stretch 4.
std::vector<QImage> ControlFramesPaintedTwice(ucAniGIF &w, const QByteArray &gif)
{
    w.setAutoFillBackground(false);
    w.SetStretch(4);
    w.SetDelayAnimation(0);
    std::vector<QImage> paints;
    if (!w.LoadAnimatedGIF_Array(gif))
        return paints;
    for (int k = 1; k <= w.FrameCount(); ++k) {
        if (k > 1)
            w.SetAction(3);
        for (int paint = 0; paint < 2; ++paint) {
            QImage img(w.size(), QImage::Format_ARGB32);
            img.fill(0);
            w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
            paints.push_back(img);
        }
    }
    return paints;
}

// For each mix of disposals and transparency, both paints of every frame must match convert, and
// the kind of canvas the control kept is checked: none when every frame disposes to the
// background, a plain one when opaque frames stay, and one with a mask otherwise.
TEST(ToolDisposals, EveryFramePaintedTwiceMatchesConvertCoalesce)
{
    enum Kind { Alone, Canvas, CanvasWithMask };
    // gifsicle's names: none is disposal 0, asis 1, background 2, previous 3.
    const struct
    {
        const char *first, *rest;
        bool transparent;
        Kind kind;
    } cases[] = {
        {"asis", "none", false, Canvas},
        {"asis", "asis", false, Canvas},
        {"asis", "background", false, CanvasWithMask},
        {"asis", "previous", false, CanvasWithMask},
        {"asis", "none", true, CanvasWithMask},
        {"asis", "asis", true, CanvasWithMask},
        {"asis", "background", true, CanvasWithMask},
        {"asis", "previous", true, CanvasWithMask},
        {"background", "asis", true, CanvasWithMask},
        {"background", "background", false, Alone},
        {"background", "background", true, Alone},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(MakeDisposalPieces(dir.path()));
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << ", then " << c.rest
                                        << (c.transparent ? ", transparent" : ", opaque"));
        // The same file name is rewritten for each case.
        const QString gif = QDir(dir.path()).filePath("disposals.gif");
        const giftest::ToolResult made =
            RunTool("gifsicle", DisposalPicture(c.first, c.rest, c.transparent, gif), dir.path());
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        QString error;
        const auto theirs = ConvertCoalesce(gif, {}, dir.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(theirs.size(), 4u);

        QFile file(gif);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray paintsSource = file.readAll();
        ucAniGIF w;
        const auto paints = ControlFramesPaintedTwice(w, paintsSource);
        // DocumentForTesting shows which kind of canvas the load kept.
        const anigif::Canvas &canvas = w.DocumentForTesting().Composition;
        EXPECT_EQ(canvas.IsNull(), c.kind == Alone);
        EXPECT_EQ(canvas.HasMask(), c.kind == CanvasWithMask);
        ASSERT_EQ(paints.size(), 2 * theirs.size());
        std::vector<QImage> first, second;
        // Even entries are first paints, odd ones second paints.
        for (std::size_t k = 0; k < paints.size(); k += 2) {
            first.push_back(paints[k]);
            second.push_back(paints[k + 1]);
        }
        {
            SCOPED_TRACE("first paint");
            ExpectSamePictures(first, theirs);
        }
        {
            SCOPED_TRACE("second paint");
            ExpectSamePictures(second, theirs);
        }
        // Mirrored on frame 3, while frame 2's disposal is still to come: it comes mirrored.
        if (c.kind == Alone || std::string_view(c.rest) == "none" ||
            std::string_view(c.rest) == "asis")
            continue;
        // Only cases whose later frames dispose to the background or to the previous picture reach
        // here.
        const auto flopped = ConvertCoalesce(gif, {"-flop"}, dir.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(flopped.size(), 4u);
        SCOPED_TRACE("mirrored from frame 3");
        // Frames 1 and 2 come upright from the first coalesce, 3 and 4 from the flopped one.
        ExpectSamePictures(ControlFrames(paintsSource, 0, 3),
                           {theirs[0], theirs[1], flopped[2], flopped[3]});
    }
}

// Each corpus name becomes the test's name suffix, so it may hold only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Tools, ToolCorpus, testing::ValuesIn(giftest::CorpusNames()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

// Where the control means to differ from ImageMagick's composition.
class ToolDivergence : public testing::Test
{
protected:
    // Writes the picture to d.gif and returns convert's coalesced frames; EXPECT is used because
    // gtest's ASSERT needs a void function.
    std::vector<QImage> Coalesce(const giftest::GifBytes &g)
    {
        const QString path = QDir(dir.path()).filePath("d.gif");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(g.ToQByteArray());
        f.close();
        QString error;
        auto frames = ConvertCoalesce(path, {}, dir.path(), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return frames;
    }
    QTemporaryDir dir;
};

// Index 0 red, index 1 blue.
const std::vector<std::uint32_t> kTwo = {0xFF0000, 0x0000FF};

// Restore-previous on the first frame counts as "leave in place": the first frame stays under
// the second, as ImageMagick shows it too.
TEST_F(ToolDivergence, RestorePreviousOnTheFirstFrameKeepsItLikeConvert)
{
    // Frame 1 is all red with disposal 3; frame 2 makes index 1 transparent and paints red only at
    // x 2, so at (0, 0) frame 1 must show through as opaque red.
    giftest::GifBytes g;
    g.Header("GIF89a", 3, 1, kTwo)
        .Control(3, 10)
        .Image(0, 0, 3, 1, giftest::Filled(3, 1, 0))
        .Control(1, 10, 1)
        .Image(0, 0, 3, 1, giftest::Bytes{1, 1, 0})
        .Trailer();
    const auto ours = ControlFrames(g.ToQByteArray(), 0);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[1].pixel(0, 0), 0xFFFF0000u);
    ExpectSamePictures(ours, Coalesce(g));
}

// Opaque frames that are kept, the first smaller than the picture and none transparent: the
// canvas has no mask, so what no frame has covered yet is black. ImageMagick shows the
// header's background colour there.
TEST_F(ToolDivergence, UncoveredCanvasWithoutMaskIsBlackNotTheBackgroundColour)
{
    const std::vector<std::uint32_t> four = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF};
    giftest::GifBytes g;
    // The fifth argument makes the header's background index 2, green; frame 1 covers x 0 to 1 on
    // both rows and frame 2 x 2 to 3 on row 0 only, so (3, 1) is never covered.
    g.Header("GIF89a", 4, 2, four, 2)
        .Control(1, 10)
        .Image(0, 0, 2, 2, giftest::Filled(2, 2, 0))
        .Control(1, 10)
        .Image(2, 0, 2, 1, giftest::Filled(2, 1, 1))
        .Trailer();
    const auto theirs = Coalesce(g);
    const auto ours = ControlFrames(g.ToQByteArray(), 0);
    ASSERT_EQ(theirs.size(), 2u);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(theirs[0].pixel(3, 1), 0xFF00FF00u);
    EXPECT_EQ(ours[0].pixel(3, 1), 0xFF000000u);
    EXPECT_EQ(theirs[1].pixel(3, 1), 0xFF00FF00u);
    EXPECT_EQ(ours[1].pixel(3, 1), 0xFF000000u);
    // Everything a frame covered agrees.
    EXPECT_EQ(ours[1].pixel(0, 0), theirs[1].pixel(0, 0));
    EXPECT_EQ(ours[1].pixel(3, 0), theirs[1].pixel(3, 0));
}

} // namespace
