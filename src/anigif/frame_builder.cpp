/*
 * Surveys the indexed frames to plan the strip and the canvas, then decodes each frame's colour
 * indices into its column range of the strip. Each frame is rebuilt in one reusable buffer as a
 * one-frame GIF: FrameGifWriter::Prepare fills the fixed header and palette once per build and
 * Build adds each frame. DecodeFrame tries the indexed decoder on it and falls back to Qt's
 * reader, taking the index from the blue channel. FrameBuild ties these together, and frames are
 * decoded in order because each frame's strip offset follows from the one before.
 */
#include "anigif/frame_builder.h"

#include "anigif/gif_document.h"
#include "anigif/picture.h"
#include "anigif/renderer.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace anigif {

namespace {

constexpr std::size_t kHeaderBytes = 13;
constexpr std::size_t kPaletteBytes = 768;
constexpr std::size_t kControlBytes = 8;
// Room beyond the largest image block: header, the 256-colour table at 3 bytes each, the 8-byte
// control extension and the 1-byte trailer, 790 bytes in all.
constexpr std::size_t kFrameGifExtra = kHeaderBytes + kPaletteBytes + kControlBytes + 1;

// Little-endian, as GIF stores words: 300 is written as 0x2C, 0x01.
void PutWord(std::uint8_t *at, int value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

BuildPlan SurveyFrames(const GifIndex &index, bool firstOnly)
{
    BuildPlan plan;
    const auto &frames = index.Frames;
    if (frames.empty())
        return plan;
    bool allDisposeToBackground = true;
    bool needMask = false;
    std::int64_t stripWidth = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const GifFrame &f = frames[i];
        stripWidth += f.Width;
        plan.StripHeight = std::max(plan.StripHeight, f.Height);
        plan.AnyTransparent = plan.AnyTransparent || f.Transparent;
        plan.LargestBlock = std::max(plan.LargestBlock, index.Blocks[i].BlockSize);
        // One frame with any other disposal is enough to need a canvas; disposals 2 and 3 each ask
        // for a mask.
        if (f.Disposal != 2)
            allDisposeToBackground = false;
        if (f.Disposal == 2 || f.Disposal == 3)
            needMask = true;
    }
    // A strip wider than an int is beyond any budget; keep it out of range, not wrapped.
    plan.StripWidth = static_cast<int>(std::min<std::int64_t>(stripWidth, kMaxStripPixels + 1));

    const GifFrame &first = frames.front();
    // Only frame 1 is decoded then, so the strip is its size alone and no canvas is planned.
    if (firstOnly || frames.size() == 1) {
        plan.StripWidth = first.Width;
        plan.StripHeight = first.Height;
    } else if (!allDisposeToBackground) {
        plan.Canvas = true;
        // A mask also when frame 1 is transparent, or when some frame is transparent and frame 1
        // does not cover the logical screen, as a 100 x 100 screen opening with an 80 x 80 frame.
        plan.Mask = needMask || first.Transparent ||
                    (plan.AnyTransparent &&
                     (first.Width < index.Info.Width || first.Height < index.Info.Height));
    }
    return plan;
}

void FrameGifWriter::Prepare(std::span<const std::uint8_t> file, int largestBlock)
{
    // Zero-filled and sized once for the largest block, so Build never reallocates; a file shorter
    // than 13 bytes leaves the rest of the header zero.
    m_gif.assign(static_cast<std::size_t>(std::max(largestBlock, 0)) + kFrameGifExtra, 0);
    std::memcpy(m_gif.data(), file.data(), std::min(file.size(), kHeaderBytes));
    // Qt's reader knows only "GIF87a" and "GIF89a"; the reader here took any case.
    for (std::size_t i = 0; i < 3; ++i)
        m_gif[i] = static_cast<std::uint8_t>(std::toupper(m_gif[i]));
    m_gif[5] = static_cast<std::uint8_t>(std::tolower(m_gif[5]));
    // Bit 7 sets the global table flag and bits 0..2 as 7 give 2^(7+1) = 256 entries, matching the
    // identity palette written below.
    m_gif[10] |= 0x87; // a global table of 256 colours
    for (std::size_t i = 0; i < 256; ++i) {
        m_gif[kHeaderBytes + 3 * i] = 0;
        m_gif[kHeaderBytes + 3 * i + 1] = 0;
        m_gif[kHeaderBytes + 3 * i + 2] = static_cast<std::uint8_t>(i);
    }
}

std::span<const std::uint8_t> FrameGifWriter::Build(std::span<const std::uint8_t> file,
                                                    const GifFrame &frame, const GifBlock &block,
                                                    bool hasControl)
{
    const auto blockStart = static_cast<std::size_t>(block.BlockStart);
    const auto blockSize = static_cast<std::size_t>(block.BlockSize);
    const auto controlAt = static_cast<std::size_t>(frame.Offset);
    // The reader guarantees these; a frame that breaks them decodes as nothing.
    if (m_gif.size() < blockSize + kFrameGifExtra || blockStart + blockSize > file.size() ||
        blockSize < 10 || (hasControl && controlAt + kControlBytes > blockStart))
        return {};

    // The logical screen takes the frame's size, since the frame is placed at (0, 0).
    PutWord(&m_gif[6], frame.Width);
    PutWord(&m_gif[8], frame.Height);
    std::size_t at = kHeaderBytes + kPaletteBytes;
    if (hasControl) {
        std::memcpy(&m_gif[at], &file[controlAt], kControlBytes);
        m_gif[at + 3] &= 0xFE; // no transparency: every pixel decodes to its index
        at += kControlBytes;
    }
    std::uint8_t *image = &m_gif[at];
    std::memcpy(image, &file[blockStart], blockSize);
    PutWord(image + 1, 0); // left
    PutWord(image + 3, 0); // top
    // Byte 9 of the image descriptor: bit 7 flags a local table of 2^(n+1) colours, n being the
    // low three bits; 0x83 gives 16 colours at bytes 10..57, each rewritten so both tables map
    // index i to blue i, stopping at the block's end.
    const std::uint8_t packed = image[9];
    if (packed & 0x80) {
        const std::size_t count = std::size_t{1} << ((packed & 7) + 1);
        for (std::size_t i = 0; i < count && 10 + 3 * i + 2 < blockSize; ++i) {
            image[10 + 3 * i] = 0;
            image[10 + 3 * i + 1] = 0;
            image[10 + 3 * i + 2] = static_cast<std::uint8_t>(i);
        }
    }
    at += blockSize;
    m_gif[at++] = 0x3B;
    // The span points into the reused buffer, so the next Build or Prepare overwrites what it
    // shows.
    return {m_gif.data(), at};
}

void DecodeFrame(std::span<const std::uint8_t> file, GifIndex &index, int frameNo,
                 FrameGifWriter &writer, IndexedGifDecoder &decoder, FrameStrip &strip)
{
    if (frameNo < 1 || frameNo > index.FrameCount())
        return;
    const auto i = static_cast<std::size_t>(frameNo - 1);
    GifFrame &frame = index.Frames[i];
    const GifBlock &block = index.Blocks[i];
    // Before decoding, Offset marks the frame's control extension when there is one and equals the
    // block start when not; Build reads it here, before the reassignment below.
    const bool hasControl = frame.Offset != block.BlockStart;
    const std::span<const std::uint8_t> gif = writer.Build(file, frame, block, hasControl);

    // Offset becomes the frame's column in the strip, the sum of earlier widths: widths 40 and 30
    // put frame 3 at 70. It is set even when the frame cannot be decoded, so later offsets still
    // line up, and each frame must be decoded only once, in order.
    frame.Offset = i == 0 ? 0 : index.Frames[i - 1].Offset + index.Frames[i - 1].Width;
    // When the strip holds frame 1 alone, later frames fail this check and stay unwritten.
    if (gif.empty() || !strip.Contains(frame.Offset, 0, frame.Width, frame.Height))
        return;
    if (decoder.Decode(gif, frame.Width, frame.Height)) {
        const auto width = static_cast<std::size_t>(frame.Width);
        for (int y = 0; y < frame.Height; ++y)
            std::memcpy(strip.Row(y) + frame.Offset, decoder.Row(y), width);
        return;
    }
    // What the indexed decoder leaves is Qt's reader's to decide.
    const Picture picture = LoadPictureFromBytes(gif, gif.size(), "GIF");
    if (picture.IsNull())
        return;
    QImage image = picture.Image();
    // Other formats are converted so each pixel reads as one 32-bit QRgb whose blue channel,
    // through the identity palette, is the index.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(frame.Width, image.width());
    const int height = std::min(frame.Height, image.height());
    for (int y = 0; y < height; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        std::uint8_t *dst = strip.Row(y) + frame.Offset;
        for (int x = 0; x < width; ++x)
            dst[x] = static_cast<std::uint8_t>(qBlue(src[x]));
    }
}

bool FrameBuild::Begin(GifDocument &doc, std::span<const std::uint8_t> file, bool firstOnly)
{
    m_plan = SurveyFrames(doc, firstOnly);
    // Released keeping their storage, so a Create of the same size that follows can reuse the
    // image.
    doc.Strip.Release(true);
    doc.Composition.Release(true);
    doc.LastComposed = 0;
    if (doc.Frames.empty()) {
        doc.Strip.Release();
        doc.Composition.Release();
        return false;
    }
    if (!m_plan.Canvas)
        doc.Composition.Release();
    else if (!CreateCanvas(doc, m_plan.Mask))
        return false;
    if (!doc.Strip.Create(m_plan.StripWidth, m_plan.StripHeight)) {
        doc.Composition.Release();
        doc.Strip.Release();
        return false;
    }
    m_writer.Prepare(file, m_plan.LargestBlock);
    DecodeFrame(file, doc, 1, m_writer, m_decoder, doc.Strip);
    return true;
}

void FrameBuild::DecodeRest(GifDocument &doc, std::span<const std::uint8_t> file)
{
    // Nothing to build from until Prepare has filled the buffer; after End it is empty again.
    if (!m_writer.IsPrepared())
        return;
    for (int i = 2; i <= doc.FrameCount(); ++i)
        DecodeFrame(file, doc, i, m_writer, m_decoder, doc.Strip);
}

} // namespace anigif
