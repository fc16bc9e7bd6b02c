#pragma once
// The frame strip: every decoded frame side by side as 8-bit colour indices, frame i in its own
// columns from its strip offset and in the top rows. Colours are applied only when a frame is
// drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace anigif {

class FrameStrip
{
public:
    // Fails (and leaves the strip empty) for an empty size or one beyond the pixel budget. The
    // storage of an earlier strip is used again when it is large enough.
    bool Create(int width, int height);
    // `keepStorage`: the next Create may reuse the memory (a load that follows at once), so
    // that loading a picture again does not hand the memory back and fault it in anew.
    void Release(bool keepStorage = false);

    bool IsNull() const { return m_width == 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    std::uint8_t *Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const std::uint8_t *Row(int y) const
    {
        return m_pixels.data() + static_cast<std::size_t>(y) * m_width;
    }
    std::uint8_t At(int x, int y) const { return Row(y)[x]; }

    // True when the area lies inside the strip.
    bool Contains(int x, int y, int width, int height) const;

    // Mirrors the area [x, x + width) x [0, height) in place.
    void MirrorColumns(int x, int width, int height);
    void MirrorRows(int x, int width, int height);

    // The indices of an area, row by row from its top row.
    std::vector<std::uint8_t> Area(int x, int width, int height) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace anigif
