// The load path of the animated picture control on arbitrary bytes: the reader, the frame
// builder (each frame decoded by the indexed decoder or Qt's GIF reader), the composer with its
// disposals, the scales of every stretch mode and mirroring.
//
// Oracle: where the indexed decoder takes a frame, its indices are the blue channel of Qt's
// decoding of the same one-frame GIF, since the frames must not depend on which one decoded them;
// an interlaced frame is also checked row by row against Qt's decoding of its rows as stored
// (below, with the cases where Qt's reader places them wrongly).
//
// Every run is kept small so the fuzzer tries many inputs: the work of a load grows with the
// pixels of the strip and the canvas and with the number of frames, while what the code does
// with a picture hardly depends on its size. Inputs past the bounds below are skipped, except
// those past the library's own limits, which it refuses before allocating anything.
#include "anigif/frame_builder.h"
#include "anigif/gif_document.h"
#include "anigif/gif_reader.h"
#include "anigif/gif_types.h"
#include "anigif/indexed_gif_decoder.h"
#include "anigif/renderer.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kMaxInputBytes = MORVASK_FUZZ_MAX_LEN; // fuzz/anigif/CMakeLists.txt
constexpr int kMaxFrames = 32;
constexpr std::int64_t kFuzzStripPixels = 16384; // 128 x 128
constexpr std::int64_t kFuzzCanvasPixels = 16384;

constexpr int kPaintedFrames = 16;
// Frames are painted until this many of their pixels were drawn, to keep each run short.
constexpr std::int64_t kPaintedPixels = 65536;
constexpr int kTarget = 48;

// Within the bounds, or past the library's own limit so that the build refuses it cheaply.
bool Affordable(std::int64_t pixels, std::int64_t bound, std::int64_t libraryLimit)
{
    return pixels <= bound || pixels > libraryLimit;
}

bool WorthDecoding(const anigif::GifDocument &doc, bool firstOnly)
{
    if (doc.FrameCount() > kMaxFrames)
        return false;
    const anigif::BuildPlan plan = anigif::SurveyFrames(doc, firstOnly);
    const std::int64_t canvas = plan.Canvas ? std::int64_t{doc.Info.Width} * doc.Info.Height : 0;
    const std::int64_t strip = std::int64_t{plan.StripWidth} * plan.StripHeight;
    return Affordable(canvas, kFuzzCanvasPixels, anigif::kMaxCanvasPixels) &&
           Affordable(strip, kFuzzStripPixels, anigif::kMaxStripPixels);
}

void PaintAll(anigif::GifDocument &doc, QImage &target, int stretch)
{
    int w = kTarget, h = kTarget;
    anigif::CalcScale(stretch, doc.Info.Width, doc.Info.Height, w, h, doc.Info.ScaleX,
                      doc.Info.ScaleY);
    QPainter painter(&target);
    const std::int64_t perCanvas =
        doc.Composition.IsNull() ? 0 : std::int64_t{doc.Info.Width} * doc.Info.Height;
    std::int64_t painted = 0;
    auto paint = [&](int k) {
        if (painted > kPaintedPixels)
            return;
        anigif::PaintFrame(doc, k, painter);
        painted += perCanvas + std::int64_t{doc.Frame(k).Width} * doc.Frame(k).Height;
    };
    for (int k = 1; k <= std::min(doc.FrameCount(), kPaintedFrames); ++k)
        paint(k);
    // Out of order: a repaint, a jump back to the first frame and one to the last.
    paint(1);
    paint(1);
    paint(doc.FrameCount());
}

// Qt's decoding of a one-frame GIF as RGB32, or a null image unless it is `width` x `height`.
QImage QtDecode(std::span<const std::uint8_t> gif, int width, int height)
{
    QImage qt = QImage::fromData(gif.data(), static_cast<int>(gif.size()), "GIF");
    if (qt.isNull() || qt.width() != width || qt.height() != height)
        return {};
    return qt.convertToFormat(QImage::Format_RGB32);
}

// Row `rows[k]` of the decoder's answer must be row k of `qt`, as indices.
void ExpectRows(const anigif::IndexedGifDecoder &decoder, const QImage &qt,
                const std::vector<int> &rows)
{
    if (qt.isNull())
        std::abort();
    for (int k = 0; k < qt.height(); ++k) {
        const auto *theirs = reinterpret_cast<const QRgb *>(qt.constScanLine(k));
        const std::uint8_t *ours = decoder.Row(rows[static_cast<std::size_t>(k)]);
        for (int x = 0; x < qt.width(); ++x) {
            if (ours[x] != qBlue(theirs[x]))
                std::abort();
        }
    }
}

// The image rows in the order an interlaced image stores them, or top to bottom.
std::vector<int> StoredRows(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    }
    return rows;
}

// Qt's reader misplaces the rows of interlaced images 3 and 4 rows high; everywhere else the
// decoder must answer as it does. So an interlaced frame is also checked against Qt's decoding
// of the same GIF with the interlace flag cleared, which gives the rows as stored, each of
// which must be where the interlace passes put it.
void CheckIndexedDecoding(std::span<const std::uint8_t> file, const anigif::GifDocument &doc)
{
    anigif::FrameGifWriter writer;
    anigif::IndexedGifDecoder decoder;
    writer.Prepare(file, anigif::SurveyFrames(doc, false).LargestBlock);
    for (int i = 0; i < doc.FrameCount(); ++i) {
        const anigif::GifFrame &frame = doc.Frames[static_cast<std::size_t>(i)];
        const anigif::GifBlock &block = doc.Blocks[static_cast<std::size_t>(i)];
        const std::span<const std::uint8_t> gif =
            writer.Build(file, frame, block, frame.Offset != block.BlockStart);
        if (gif.empty() || !decoder.Decode(gif, frame.Width, frame.Height))
            continue;
        // A GIF the decoder takes has the control extension (8 bytes) or the image descriptor
        // right after the identity table.
        const std::size_t packedAt = (gif[13 + 768] == 0x21 ? 13 + 768 + 8 : 13 + 768) + 9;
        const bool interlaced = (gif[packedAt] & 0x40) != 0;
        if (!interlaced || (frame.Height != 3 && frame.Height != 4))
            ExpectRows(decoder, QtDecode(gif, frame.Width, frame.Height),
                       StoredRows(frame.Height, false));
        if (interlaced) {
            std::vector<std::uint8_t> flat(gif.begin(), gif.end());
            flat[packedAt] = static_cast<std::uint8_t>(flat[packedAt] & ~0x40);
            ExpectRows(decoder, QtDecode(flat, frame.Width, frame.Height),
                       StoredRows(frame.Height, true));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's GIF reader needs an application. It lives until the process ends and is never
    // destroyed (tearing Qt down from an exit handler is unsound), and it sees none of
    // libFuzzer's options.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    static char *qtArgv[] = {*argc > 0 ? (*argv)[0] : const_cast<char *>("fuzzer"), nullptr};
    static QGuiApplication *app = new QGuiApplication(qtArgc, qtArgv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    const std::span<const std::uint8_t> file(data, size);
    const bool firstOnly = size > 0 && (data[size - 1] & 1) != 0;
    const int mirror = size > 0 ? (data[size - 1] >> 1) & 3 : 0;
    const int stretch = size > 0 ? (data[size - 1] >> 3) % 5 : 1;

    anigif::GifDocument doc;
    if (anigif::ParseGifBlocks(file, doc) == 0 || !WorthDecoding(doc, firstOnly))
        return 0;
    CheckIndexedDecoding(file, doc);
    anigif::FrameBuild build;
    if (!build.Begin(doc, file, firstOnly))
        return 0;
    // A first pass, mirrored like a deferred build, then the rest.
    anigif::MirrorFrames(doc, mirror, 0, 1, true, false);
    if (!firstOnly) {
        build.DecodeRest(doc, file);
        anigif::MirrorFrames(doc, mirror, 0, 2, false, false);
    }
    build.End();

    QImage target(kTarget, kTarget, QImage::Format_ARGB32_Premultiplied);
    target.fill(0);
    PaintAll(doc, target, stretch);
    anigif::MirrorFrames(doc, mirror, mirror ^ 3, 1, firstOnly, true);
    PaintAll(doc, target, (stretch + 1) % 5);
    return 0;
}
