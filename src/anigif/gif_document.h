#pragma once
// Everything one loaded picture consists of: the reader's index, the strip of decoded frames and
// the composition canvas, plus where the composition stands.
#include "anigif/canvas.h"
#include "anigif/frame_strip.h"
#include "anigif/gif_reader.h"
#include "anigif/gif_types.h"

#include <QColor>

#include <cstddef>
#include <vector>

namespace anigif {

struct GifDocument : GifIndex
{
    FrameStrip Strip;
    Canvas Composition;   // empty when frames are drawn alone
    int LastComposed = 0; // frame on show on the canvas, its disposal not yet applied; 0 = none
    std::vector<QRgb> DisposalSave; // the canvas under that frame when its disposal is 3

    const GifFrame &Frame(int frameNo) const
    {
        return Frames[static_cast<std::size_t>(frameNo - 1)];
    }
    GifFrame &Frame(int frameNo) { return Frames[static_cast<std::size_t>(frameNo - 1)]; }
    const GifPalette &PaletteOf(const GifFrame &f) const;

    // `keepStorage`: a load follows at once and may reuse the strip's and canvas's memory.
    void Release(bool keepStorage = false)
    {
        static_cast<GifIndex &>(*this) = GifIndex{};
        Strip.Release(keepStorage);
        Composition.Release(keepStorage);
        LastComposed = 0;
        DisposalSave = {};
    }
};

inline const GifPalette &GifDocument::PaletteOf(const GifFrame &f) const
{
    static const GifPalette kNone;
    const auto i = static_cast<std::size_t>(f.PalIndex);
    return i < Palettes.size() ? Palettes[i] : kNone;
}

} // namespace anigif
