#pragma once
// The composition canvas of pictures whose frames build on each other: the logical size, one
// premultiplied ARGB pixel per point. A canvas with a mask keeps transparent points as
// 0x00000000 (transparent and black, so it lays over any background); one without a mask is
// opaque throughout.
#include <QColor>
#include <QImage>
#include <QRect>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace anigif {

class Canvas
{
public:
    // Fails (and leaves the canvas empty) for an empty size or one beyond the pixel budget. The
    // image of an earlier canvas of the same size is used again.
    bool Create(int width, int height, bool withMask);
    // `keepStorage`: keep the image for a Create that follows at once (see FrameStrip).
    void Release(bool keepStorage = false);

    bool IsNull() const { return !m_active; }
    bool HasMask() const { return m_mask; }
    const QImage &Image() const { return m_active ? m_image : kNoImage; }
    int Width() const { return Image().width(); }
    int Height() const { return Image().height(); }

    // Frame 1 starts a new composition: all black, and all transparent with a mask.
    void Clear();

    // Lays a frame given as colour indices at (left, top), row y of the frame at
    // `indices + y * stride`: indices whose colour is opaque replace the canvas, those whose
    // colour is transparent (0) leave it. `opaque`: no index of the frame is transparent.
    void DrawIndexed(const std::uint8_t *indices, std::size_t stride, int width, int height,
                     int left, int top, const std::array<QRgb, 256> &colours, bool opaque);

    // Disposal 2: the area becomes transparent black (opaque black without a mask).
    void ClearArea(const QRect &area);

    // Disposal 3: the rows under an area before a frame is drawn, and putting them back.
    std::vector<QRgb> SaveArea(const QRect &area) const;
    void RestoreArea(const QRect &area, const std::vector<QRgb> &saved);
    // Flips rows saved from `area` as Mirror flips the canvas, so that they fit the mirrored area.
    void MirrorSaved(const QRect &area, std::vector<QRgb> &saved, bool horizontal,
                     bool vertical) const;

    void Mirror(bool horizontal, bool vertical);

private:
    QRect Clip(const QRect &area) const { return area.intersected(m_image.rect()); }

    static const QImage kNoImage;

    QImage m_image;
    bool m_active = false;
    bool m_mask = false;
};

} // namespace anigif
