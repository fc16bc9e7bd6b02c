/*
 * Holds the composed picture as one premultiplied ARGB image and applies the GIF drawing and
 * disposal steps to it. Create sizes the image, reusing one of the same size, and Release marks it
 * inactive, optionally keeping the storage; every drawing method does nothing while inactive.
 * DrawIndexed lays palette-mapped frames, ClearArea, SaveArea and RestoreArea carry out the
 * disposals, and MirrorSaved flips saved rows as Mirror flips the image. Areas are clipped to the
 * image first, and the mask flag decides whether cleared points are transparent or opaque black.
 */
#include "anigif/canvas.h"

#include "anigif/gif_types.h"

#include <QSize>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace anigif {

namespace {

constexpr QRgb kTransparent = 0x00000000;
constexpr QRgb kOpaqueBlack = 0xFF000000;

} // namespace

const QImage Canvas::kNoImage;

bool Canvas::Create(int width, int height, bool withMask)
{
    Release(true);
    // The pixel count is multiplied in 64 bits: 50000 x 50000 is 2.5e9, which would overflow int
    // before the budget check. On failure the storage is dropped too.
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMaxCanvasPixels) {
        Release();
        return false;
    }
    // Only a different size or format allocates. A failed allocation leaves a null image and,
    // through the Release above, an inactive canvas.
    if (m_image.size() != QSize(width, height) ||
        m_image.format() != QImage::Format_ARGB32_Premultiplied)
        m_image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return false;
    m_active = true;
    m_mask = withMask;
    Clear();
    return true;
}

void Canvas::Release(bool keepStorage)
{
    if (!keepStorage)
        m_image = QImage();
    m_active = false;
    m_mask = false;
}

void Canvas::Clear()
{
    if (!IsNull())
        m_image.fill(m_mask ? kTransparent : kOpaqueBlack);
}

void Canvas::DrawIndexed(const std::uint8_t *indices, std::size_t stride, int width, int height,
                         int left, int top, const std::array<QRgb, 256> &colours, bool opaque)
{
    if (IsNull() || !indices || width <= 0 || height <= 0)
        return;
    // The source offset follows the clip: a frame at left = -5 is clipped to start at column 0, so
    // reading begins 5 indices into each row, and rows above the canvas are skipped the same way
    // through y - top.
    const QRect area = Clip(QRect(left, top, width, height));
    if (area.isEmpty())
        return;
    const int n = area.width();
    uchar *bits = m_image.bits();
    const auto bpl = static_cast<std::size_t>(m_image.bytesPerLine());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb *dst =
            reinterpret_cast<QRgb *>(bits + static_cast<std::size_t>(y) * bpl) + area.left();
        const std::uint8_t *src =
            indices + static_cast<std::size_t>(y - top) * stride + (area.left() - left);
        if (opaque) {
            for (int x = 0; x < n; ++x)
                dst[x] = colours[src[x]];
        } else {
            // Opaque colours have alpha 255, so only the transparent colour is 0. Without a
            // branch: transparent pixels come in patterns no predictor follows.
            for (int x = 0; x < n; ++x) {
                const QRgb p = colours[src[x]];
                // keep is all ones when p is 0 and zero otherwise, so a transparent index leaves
                // the canvas pixel and any other index replaces it.
                const QRgb keep = 0u - static_cast<QRgb>(p == 0);
                dst[x] = p | (dst[x] & keep);
            }
        }
    }
}

void Canvas::ClearArea(const QRect &area)
{
    if (IsNull())
        return;
    // An area outside the canvas clips to an empty rect whose bottom lies above its top, so no row
    // is touched.
    const QRect a = Clip(area);
    const QRgb fill = m_mask ? kTransparent : kOpaqueBlack;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        std::fill(row + a.left(), row + a.left() + a.width(), fill);
    }
}

std::vector<QRgb> Canvas::SaveArea(const QRect &area) const
{
    const QRect a = Clip(area);
    std::vector<QRgb> saved;
    if (IsNull() || a.isEmpty())
        return saved;
    saved.reserve(static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height()));
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        saved.insert(saved.end(), row + a.left(), row + a.left() + a.width());
    }
    return saved;
}

void Canvas::RestoreArea(const QRect &area, const std::vector<QRgb> &saved)
{
    const QRect a = Clip(area);
    // The saved rows must match the clipped area in size, so the area and canvas size must be
    // those of the SaveArea call; on a mismatch nothing is restored.
    if (IsNull() || a.isEmpty() ||
        saved.size() != static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height()))
        return;
    const QRgb *src = saved.data();
    for (int y = a.top(); y <= a.bottom(); ++y, src += a.width()) {
        auto *row = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        std::copy(src, src + a.width(), row + a.left());
    }
}

void Canvas::MirrorSaved(const QRect &area, std::vector<QRgb> &saved, bool horizontal,
                         bool vertical) const
{
    const QRect a = Clip(area);
    const auto w = static_cast<std::size_t>(a.width());
    if (IsNull() || a.isEmpty() || saved.size() != w * static_cast<std::size_t>(a.height()))
        return;
    // Horizontal reverses each saved row in place; vertical swaps rows pairwise from the outside
    // in, so with 3 rows rows 0 and 2 swap and the middle one stays.
    if (horizontal)
        for (auto row = saved.begin(); row != saved.end(); row += static_cast<std::ptrdiff_t>(w))
            std::reverse(row, row + static_cast<std::ptrdiff_t>(w));
    if (vertical)
        for (std::size_t top = 0, bottom = saved.size() - w; top < bottom; top += w, bottom -= w)
            std::swap_ranges(saved.begin() + static_cast<std::ptrdiff_t>(top),
                             saved.begin() + static_cast<std::ptrdiff_t>(top + w),
                             saved.begin() + static_cast<std::ptrdiff_t>(bottom));
}

void Canvas::Mirror(bool horizontal, bool vertical)
{
    // mirrored returns a new image, so the call is skipped when neither direction is asked.
    if (!IsNull() && (horizontal || vertical))
        m_image = m_image.mirrored(horizontal, vertical);
}

} // namespace anigif
