/*
 * Turns a parsed GIF document into drawn pixels. Strip indices map through FrameColours to
 * premultiplied ARGB, either into a standalone frame image or onto the document's composition
 * canvas. PaintFrame chooses between the two: without a canvas it blits the frame alone at its
 * scaled place; with one it replays ComposeFrame's before and after calls in frame order, tracked
 * by LastComposed and DisposalSave, then blits the whole canvas. MirrorFrames and CalcScale change
 * the frame geometry and the document scales that painting reads.
 */
#include "anigif/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace anigif {

int RoundHalfEven(double value)
{
    // NaN is the only value unequal to itself; it gives 0 instead of reaching a conversion with no
    // defined result.
    if (!(value == value)) // NaN
        return 0;
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    // Clamping first keeps the cast in range, and nearbyint under the default rounding mode rounds
    // halves to even: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(std::clamp(value, kMin, kMax)));
}

int CalcScanWidth(int bits, int width)
{
    const std::int64_t rowBits = static_cast<std::int64_t>(width) * bits;
    // The row's bit count is rounded up to a multiple of 32 and turned into bytes: 3 pixels at 8
    // bits are 24 bits, padded to 32, giving 4 bytes. The 64-bit product keeps width * bits from
    // overflowing.
    return static_cast<int>(((rowBits + 31) & ~std::int64_t{31}) / 8);
}

std::array<QRgb, 256> FrameColours(const GifFrame &frame, const GifPalette &palette)
{
    std::array<QRgb, 256> colours{};
    const int count = palette.Count();
    // With an empty palette, every index becomes opaque black.
    const QRgb first = count > 0 ? palette.Colors[0] : 0;
    for (int i = 0; i < 256; ++i) {
        const QRgb rgb = i < count ? palette.Colors[static_cast<std::size_t>(i)] : first;
        // Alpha is forced to 0xFF and any alpha in the palette entry is dropped, so the colours
        // are opaque and need no premultiplying.
        colours[static_cast<std::size_t>(i)] = 0xFF000000u | (rgb & 0xFFFFFFu);
    }
    // Zero is fully transparent in premultiplied ARGB.
    if (frame.Transparent)
        colours[frame.TransIndex] = 0;
    return colours;
}

QImage FrameImage(const GifDocument &doc, int frameNo)
{
    if (frameNo < 1 || frameNo > doc.FrameCount())
        return {};
    const GifFrame &f = doc.Frame(frameNo);
    // Frame pixels are read from the shared strip, starting at column Offset. A rectangle that
    // does not fit in the strip gives a null image, so nothing outside the strip is read.
    if (f.Width <= 0 || f.Height <= 0 || !doc.Strip.Contains(f.Offset, 0, f.Width, f.Height))
        return {};
    QImage image(f.Width, f.Height, QImage::Format_ARGB32_Premultiplied);
    // A failed allocation for a large size gives a null QImage, which is passed on unchanged.
    if (image.isNull())
        return {};
    const std::array<QRgb, 256> colours = FrameColours(f, doc.PaletteOf(f));
    for (int y = 0; y < f.Height; ++y) {
        // Each frame row starts Offset indices into the matching strip row.
        const std::uint8_t *src = doc.Strip.Row(y) + f.Offset;
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < f.Width; ++x)
            dst[x] = colours[src[x]];
    }
    return image;
}

bool CreateCanvas(GifDocument &doc, bool withMask)
{
    // A new canvas matches no composed frame. LastComposed is reset and any saved disposal-3 area
    // is dropped, so the next PaintFrame composes from frame 1.
    doc.LastComposed = 0;
    doc.DisposalSave = {};
    return doc.Composition.Create(doc.Info.Width, doc.Info.Height, withMask);
}

void ComposeFrame(GifDocument &doc, int frameNo, bool after, std::vector<QRgb> &imageSave)
{
    if (doc.Composition.IsNull() || frameNo < 1 || frameNo > doc.FrameCount())
        return;
    const GifFrame &f = doc.Frame(frameNo);
    const QRect area(f.Left, f.Top, f.Width, f.Height);
    if (!after) {
        // Frame 1 begins every pass, so the picture left by the previous pass is cleared.
        if (frameNo == 1)
            doc.Composition.Clear();
        // The area is saved before the frame is drawn over it, so that the disposal can bring back
        // what lay underneath.
        if (f.Disposal == 3)
            imageSave = doc.Composition.SaveArea(area);
        if (f.Width > 0 && f.Height > 0 && doc.Strip.Contains(f.Offset, 0, f.Width, f.Height)) {
            // The strip's width serves as the row stride, and the frame lands at its own position
            // on the canvas.
            doc.Composition.DrawIndexed(
                doc.Strip.Row(0) + f.Offset, static_cast<std::size_t>(doc.Strip.Width()), f.Width,
                f.Height, f.Left, f.Top, FrameColours(f, doc.PaletteOf(f)), !f.Transparent);
        }
        return;
    }
    // Any disposal other than 2 or 3 leaves the frame on the canvas for the next frame to build
    // on.
    if (f.Disposal == 2)
        doc.Composition.ClearArea(area);
    else if (f.Disposal == 3)
        doc.Composition.RestoreArea(area, imageSave);
}

void BlitImage(QPainter &target, const QImage &image, const QRect &rect, bool stretch)
{
    if (rect.width() <= 0 || rect.height() <= 0 || image.isNull())
        return;
    // Only the two settings the transfer needs are changed and put back: a full save and
    // restore of the painter's state costs more than drawing a small frame.
    const QPainter::CompositionMode mode = target.compositionMode();
    const bool smooth = target.testRenderHint(QPainter::SmoothPixmapTransform);
    if (mode != QPainter::CompositionMode_SourceOver)
        target.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Smoothing is on only while stretching, so an unscaled blit keeps its exact pixels.
    if (smooth != stretch)
        target.setRenderHint(QPainter::SmoothPixmapTransform, stretch);
    target.drawImage(rect, image);
    if (smooth != stretch)
        target.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    if (mode != QPainter::CompositionMode_SourceOver)
        target.setCompositionMode(mode);
}

bool PaintFrame(GifDocument &doc, int frameNo, QPainter &target)
{
    if (frameNo < 1 || frameNo > doc.FrameCount())
        return false;
    const double sx = doc.Info.ScaleX;
    const double sy = doc.Info.ScaleY;
    // This is an exact comparison: any scale other than exactly 1 blits with smoothing.
    const bool stretching = sx != 1.0 || sy != 1.0;

    if (doc.Composition.IsNull()) {
        const GifFrame &f = doc.Frame(frameNo);
        // Example: at scale 1.5, a frame at left 3 with width 5 gets x 4 (4.5 rounds to even) and
        // width 8 (7.5 rounds to even).
        const QRect rect(RoundHalfEven(sx * f.Left), RoundHalfEven(sy * f.Top),
                         RoundHalfEven(sx * f.Width), RoundHalfEven(sy * f.Height));
        BlitImage(target, FrameImage(doc, frameNo), rect, stretching);
        return true;
    }

    // The canvas holds the frame on show as it was composed; its disposal is applied only when
    // a later frame is composed on it, so a repaint draws the same picture.
    if (frameNo != doc.LastComposed) {
        int next = 1;
        // Going forward continues from the frame on show, whose pending disposal is applied first:
        // from 3 to 5, frame 3 is disposed, frame 4 is composed and disposed, then 5 is composed.
        // Going back, or starting from nothing, recomposes from frame 1, which clears the canvas.
        if (doc.LastComposed > 0 && frameNo > doc.LastComposed) {
            ComposeFrame(doc, doc.LastComposed, true, doc.DisposalSave);
            next = doc.LastComposed + 1;
        }
        for (int k = next; k < frameNo; ++k) {
            ComposeFrame(doc, k, false, doc.DisposalSave);
            ComposeFrame(doc, k, true, doc.DisposalSave);
        }
        ComposeFrame(doc, frameNo, false, doc.DisposalSave);
        doc.LastComposed = frameNo;
    }
    // The whole logical screen is blitted at the scaled size.
    const QRect rect(0, 0, RoundHalfEven(sx * doc.Info.Width), RoundHalfEven(sy * doc.Info.Height));
    BlitImage(target, doc.Composition.Image(), rect, stretching);
    return true;
}

void MirrorFrames(GifDocument &doc, int currentStyle, int newStyle, int firstFrame, bool firstOnly,
                  bool withCanvas)
{
    if (currentStyle == newStyle)
        return;
    // Only the bits that differ between the two styles flip: going from style 1 to 3 gives 1 ^ 3 =
    // 2, so only a vertical flip.
    const bool horizontal = ((currentStyle ^ newStyle) & 1) != 0;
    const bool vertical = ((currentStyle ^ newStyle) & 2) != 0;
    // With firstOnly, only frame 1 is touched, and a firstFrame of 2 then flips nothing.
    const int last = firstOnly ? 1 : doc.FrameCount();
    for (int k = std::max(firstFrame, 1); k <= std::min(last, doc.FrameCount()); ++k) {
        GifFrame &f = doc.Frame(k);
        if (horizontal) {
            // The frame's position is mirrored within the logical screen: a screen 100 wide with
            // left 10 and frame width 30 gives left 60. Its strip pixels are then reversed in
            // place.
            f.Left = doc.Info.Width - (f.Left + f.Width);
            doc.Strip.MirrorColumns(f.Offset, f.Width, f.Height);
        }
        if (vertical) {
            f.Top = doc.Info.Height - (f.Top + f.Height);
            doc.Strip.MirrorRows(f.Offset, f.Width, f.Height);
        }
    }
    if (withCanvas && !doc.Composition.IsNull()) {
        doc.Composition.Mirror(horizontal, vertical);
        // The rows a disposal-3 frame on show will restore flip with the canvas they belong to.
        if (doc.LastComposed > 0 && doc.Frame(doc.LastComposed).Disposal == 3) {
            const GifFrame &f = doc.Frame(doc.LastComposed);
            doc.Composition.MirrorSaved(QRect(f.Left, f.Top, f.Width, f.Height), doc.DisposalSave,
                                        horizontal, vertical);
        }
    } else if (horizontal || vertical) {
        // The canvas no longer matches the frames: the next paint composes it again.
        doc.LastComposed = 0;
    }
}

void CalcScale(int stretch, int logicalWidth, int logicalHeight, int &width, int &height,
               float &scaleX, float &scaleY)
{
    // An unknown mode leaves the size and the scales untouched.
    if (stretch < 0 || stretch > 4)
        return;
    if (logicalWidth <= 0 || logicalHeight <= 0) {
        // Nothing to draw: no scale can be computed, and the control keeps its size.
        scaleX = scaleY = 1.0f;
        return;
    }
    switch (stretch) {
    // Mode 0 draws at natural size and can only shrink the control to fit the picture: a 200x50
    // control with a 120x80 picture becomes 120x50.
    case 0:
        scaleX = scaleY = 1.0f;
        width = std::min(width, logicalWidth);
        height = std::min(height, logicalHeight);
        break;
    case 1:
    // Modes 1 and 3 keep the aspect ratio by using the smaller factor. A 300x200 control with a
    // 100x50 picture has factors 3 and 4: mode 1 uses 3 and becomes 300x150.
    case 3: {
        const auto sx = static_cast<float>(static_cast<double>(width) / logicalWidth);
        const auto sy = static_cast<float>(static_cast<double>(height) / logicalHeight);
        float s = std::min(sx, sy);
        // Mode 3 refuses to enlarge only when both factors exceed 1, so that example stays 100x50.
        // If either factor is below 1, the picture shrinks as in mode 1.
        if (stretch == 3 && sx > 1.0f && sy > 1.0f)
            s = 1.0f;
        scaleX = scaleY = s;
        width = RoundHalfEven(static_cast<double>(s) * logicalWidth);
        height = RoundHalfEven(static_cast<double>(s) * logicalHeight);
        break;
    }
    case 2:
        // Mode 2 fills the control as it is, with a separate factor per axis, and leaves the size
        // unchanged.
        scaleX = static_cast<float>(static_cast<double>(width) / logicalWidth);
        scaleY = static_cast<float>(static_cast<double>(height) / logicalHeight);
        break;
    case 4:
        // Mode 4 sizes the control to the picture at scale 1.
        scaleX = scaleY = 1.0f;
        width = logicalWidth;
        height = logicalHeight;
        break;
    }
}

} // namespace anigif
