/*
 * Owns the strip's index bytes as one row-major buffer whose row pitch is the current width.
 * Create must succeed before Row, At, the mirror calls or Area are used; the mirror calls and Area
 * bounds-check through Contains.
 */
#include "anigif/frame_strip.h"

#include "anigif/gif_types.h"

#include <algorithm>

namespace anigif {

bool FrameStrip::Create(int width, int height)
{
    Release(true);
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMaxStripPixels) {
        Release();
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Storage larger than needed is kept as it is and only the first width x height bytes are
    // zeroed; e.g. reusing 1000 bytes for a 10 x 20 strip clears 200.
    if (m_pixels.size() < size)
        m_pixels.assign(size, 0);
    else
        std::fill_n(m_pixels.begin(), size, std::uint8_t{0});
    m_width = width;
    m_height = height;
    return true;
}

void FrameStrip::Release(bool keepStorage)
{
    if (!keepStorage)
        m_pixels = {};
    m_width = 0;
    m_height = 0;
}

bool FrameStrip::Contains(int x, int y, int width, int height) const
{
    // Written as x <= m_width - width so that no sum can overflow int.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x <= m_width - width &&
           y <= m_height - height;
}

void FrameStrip::MirrorColumns(int x, int width, int height)
{
    if (!Contains(x, 0, width, height))
        return;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = Row(y) + x;
        std::reverse(row, row + width);
    }
}

void FrameStrip::MirrorRows(int x, int width, int height)
{
    if (!Contains(x, 0, width, height))
        return;
    // Swaps rows in pairs from both ends; the middle row of an odd height stays put.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(Row(top) + x, Row(top) + x + width, Row(bottom) + x);
}

std::vector<std::uint8_t> FrameStrip::Area(int x, int width, int height) const
{
    std::vector<std::uint8_t> out;
    if (!Contains(x, 0, width, height))
        return out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        out.insert(out.end(), Row(y) + x, Row(y) + x + width);
    return out;
}

} // namespace anigif
