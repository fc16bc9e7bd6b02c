#pragma once
// The frame builder: turns the frames the reader indexed into colour indices in the strip
// without decompressing GIF data itself. Each frame is re-packed as a one-frame GIF whose colour
// tables are an identity palette (colour i = red 0, green 0, blue i) and handed to the picture
// loader: the indexed fast path where its answer is certain, else Qt's GIF reader, where the
// blue channel of every pixel is the pixel's colour index.
#include "anigif/frame_strip.h"
#include "anigif/gif_reader.h"
#include "anigif/gif_types.h"
#include "anigif/indexed_gif_decoder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace anigif {

// What the survey of the frames decides.
struct BuildPlan
{
    int StripWidth = 0;  // sum of the frame widths (the first frame's alone when firstOnly)
    int StripHeight = 0; // largest frame height (likewise)
    bool Canvas = false; // frames build on each other: compose them on a canvas
    bool Mask = false;   // the canvas has transparent parts
    bool AnyTransparent = false;
    int LargestBlock = 0;
};

// `firstOnly`: a designer or a single-frame picture, which decodes and shows frame 1 alone.
BuildPlan SurveyFrames(const GifIndex &index, bool firstOnly);

// The one-frame GIF of a frame: the file's header with the identity palette as its global
// table, the frame's graphic control extension with its transparency bit cleared (so every
// pixel decodes to its index), the frame's image block at (0, 0) with any local table replaced
// by the first identity colours, and the trailer.
class FrameGifWriter
{
public:
    void Prepare(std::span<const std::uint8_t> file, int largestBlock);
    void Release() { m_gif = {}; }
    bool IsPrepared() const { return !m_gif.empty(); }

    // `hasControl`: the frame has a graphic control extension at `frame.Offset`.
    std::span<const std::uint8_t> Build(std::span<const std::uint8_t> file, const GifFrame &frame,
                                        const GifBlock &block, bool hasControl);

private:
    std::vector<std::uint8_t> m_gif;
};

struct GifDocument;

// One build of a document, in one pass or two: Begin surveys the frames, creates the canvas
// (when the frames build on each other) and the strip, and decodes frame 1; DecodeRest decodes
// frames 2 to the last; End releases the one-frame GIF buffer.
class FrameBuild
{
public:
    // False when the strip or the canvas cannot be made (empty, or beyond the pixel budget).
    bool Begin(GifDocument &doc, std::span<const std::uint8_t> file, bool firstOnly);
    void DecodeRest(GifDocument &doc, std::span<const std::uint8_t> file);
    void End()
    {
        m_writer.Release();
        m_decoder.Release();
    }

    const BuildPlan &Plan() const { return m_plan; }

private:
    BuildPlan m_plan;
    FrameGifWriter m_writer;
    IndexedGifDecoder m_decoder;
};

// Decodes frame `frameNo` (1-based; the frames before it decoded already) into the strip at its
// strip offset, which becomes its Offset. A frame the picture loader refuses stays index 0.
void DecodeFrame(std::span<const std::uint8_t> file, GifIndex &index, int frameNo,
                 FrameGifWriter &writer, IndexedGifDecoder &decoder, FrameStrip &strip);

} // namespace anigif
