#pragma once
// The GIF reader: one pass over the bytes of a GIF87a or GIF89a file that indexes it into frame
// records, image blocks, colour tables, the logical size and the loop count. Image data is
// skipped by its sub-block lengths, never decompressed.
#include "anigif/gif_types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace anigif {

struct GifIndex
{
    std::vector<GifFrame> Frames;
    std::vector<GifBlock> Blocks;     // one per frame, same order
    std::vector<GifPalette> Palettes; // [0] the global table (empty when none), then the locals
    GifInfo Info;                     // logical size and the loop count as stored (0 = endless)
    bool HasLoops = false;            // the file carries a loop count

    int FrameCount() const { return static_cast<int>(Frames.size()); }
};

// Returns the number of complete frames; 0 when the bytes are not a GIF, or when an image has
// no colour table at all. A file cut short keeps the frames whose image data ends (with its
// block terminator) inside the file.
int ParseGifBlocks(std::span<const std::uint8_t> bytes, GifIndex &out) noexcept;

} // namespace anigif
