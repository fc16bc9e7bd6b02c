/*
 * Makes Picture values in two ways: one wraps an already decoded image and leaves the source bytes
 * empty, the other copies a prefix of a byte buffer, keeps it as the source and decodes it with
 * QImage.
 */
#include "anigif/picture.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace anigif {

Picture Picture::FromImage(QImage image)
{
    Picture p;
    p.m_image = std::move(image);
    return p;
}

Picture LoadPictureFromBytes(std::span<const std::uint8_t> bytes, std::size_t count,
                             const char *format)
{
    Picture p;
    // A count past the span is cut to its size, and QByteArray lengths cap it at int's maximum.
    count = std::min(count, bytes.size());
    if (count == 0 || count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return p;
    p.m_source =
        QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(count));
    if (!p.m_image.loadFromData(p.m_source, format))
        return Picture{};
    return p;
}

} // namespace anigif
