// The load path of the animated picture control on arbitrary bytes: the reader, the frame
// builder (each frame decoded by the indexed decoder or Qt's GIF reader), the composer with its
// disposals, the scales of every stretch mode and mirroring.
//
// Oracle: where the indexed decoder takes a frame, its indices are the blue channel of Qt's
// decoding of the same one-frame GIF, since the frames must not depend on which one decoded them.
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

namespace {

constexpr std::size_t kMaxInputBytes = 8192;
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
        QImage qt = QImage::fromData(gif.data(), static_cast<int>(gif.size()), "GIF");
        if (qt.isNull() || qt.width() != frame.Width || qt.height() != frame.Height)
            std::abort();
        qt = qt.convertToFormat(QImage::Format_RGB32);
        const std::uint8_t *ours = decoder.Pixels();
        for (int y = 0; y < frame.Height; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(qt.constScanLine(y));
            for (int x = 0; x < frame.Width; ++x, ++ours) {
                if (*ours != qBlue(row[x]))
                    std::abort();
            }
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
