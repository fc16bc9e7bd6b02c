#pragma once
// The composition canvas of pictures whose frames build on each other: the logical size, one
// premultiplied ARGB pixel per point. A canvas with a mask keeps transparent points as
// 0x00000000 (transparent and black, so it lays over any background); one without a mask is
// opaque throughout.
#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace anigif {

class Canvas
{
public:
    // Fails (and leaves the canvas empty) for an empty size or one beyond the pixel budget.
    bool Create(int width, int height, bool withMask);
    void Release();

    bool IsNull() const { return m_image.isNull(); }
    bool HasMask() const { return m_mask; }
    const QImage &Image() const { return m_image; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }

    // Frame 1 starts a new composition: all black, and all transparent with a mask.
    void Clear();

    // Lays `pixels` (one row of `width` ARGB values after the other) at (left, top): opaque
    // pixels replace the canvas, transparent ones leave it.
    void Draw(const std::vector<QRgb> &pixels, int left, int top, int width, int height);

    // Disposal 2: the area becomes transparent black (opaque black without a mask).
    void ClearArea(const QRect &area);

    // Disposal 3: the rows under an area before a frame is drawn, and putting them back.
    std::vector<QRgb> SaveArea(const QRect &area) const;
    void RestoreArea(const QRect &area, const std::vector<QRgb> &saved);

    void Mirror(bool horizontal, bool vertical);

private:
    QRect Clip(const QRect &area) const { return area.intersected(m_image.rect()); }

    QImage m_image;
    bool m_mask = false;
};

} // namespace anigif
