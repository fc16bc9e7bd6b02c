#pragma once
// The renderer: draws the frame on show with its transparency, composes pictures whose frames
// build on each other on the canvas (disposal 2 and 3 included), mirrors frames and canvas, and
// computes the scales of the five stretch modes. QPainter targets stand in for device contexts.
#include "anigif/gif_document.h"
#include "anigif/gif_types.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <array>
#include <vector>

namespace anigif {

// Drawn sizes and positions round to the nearest pixel, halves to even.
int RoundHalfEven(double value);

// Bytes per row of a bitmap of `bits` per pixel, rows padded to 4 bytes.
int CalcScanWidth(int bits, int width);

// The colours of a frame's indices as premultiplied ARGB: its palette, the transparent index
// fully transparent, an index past the palette as the palette's first colour.
std::array<QRgb, 256> FrameColours(const GifFrame &frame, const GifPalette &palette);

// The frame in colour (null for an empty frame).
QImage FrameImage(const GifDocument &doc, int frameNo);

// Creates the canvas of the logical size; false when it is empty or beyond the budget.
bool CreateCanvas(GifDocument &doc, bool withMask);

// Before a frame (`after` false): frame 1 starts the composition; the area under a disposal-3
// frame is saved into `imageSave`; the frame is laid on the canvas. After it was shown: its
// disposal (2: the area becomes background, 3: the saved area comes back).
void ComposeFrame(GifDocument &doc, int frameNo, bool after, std::vector<QRgb> &imageSave);

// Draws `image` into `rect` of the target with its transparency; `stretch` scales it smoothly.
// Nothing is drawn for an empty rectangle.
void BlitImage(QPainter &target, const QImage &image, const QRect &rect, bool stretch);

// Draws frame `frameNo` (0 = nothing) at the document's scales; true when a frame was drawn.
// With a canvas the frames compose in order; frames that were never painted (a hidden control
// moves on without painting) are composed first, so the picture is the same either way. The
// canvas keeps the frame on show and applies its disposal when the next frame is composed, so
// painting a frame again draws the same picture.
bool PaintFrame(GifDocument &doc, int frameNo, QPainter &target);

// Flips frames `firstFrame` .. the last (or .. 1 when `firstOnly`), and the canvas when
// `withCanvas`, from mirror style `currentStyle` to `newStyle` (bit 0 horizontal, bit 1
// vertical); without the canvas the next paint composes it again. The style itself is the
// caller's to store.
void MirrorFrames(GifDocument &doc, int currentStyle, int newStyle, int firstFrame, bool firstOnly,
                  bool withCanvas);

// Scales and control size for a stretch mode (0..4; other values change nothing), from the
// control's inner size `width` x `height` and the logical size W x H.
void CalcScale(int stretch, int logicalWidth, int logicalHeight, int &width, int &height,
               float &scaleX, float &scaleY);

} // namespace anigif
