#pragma once
// A picture object: a decoded image together with the bytes it was loaded from, so that a
// picture made from a GIF can give that GIF file back (what the control's AnimatedGIF Set
// reads from it).
#include <QByteArray>
#include <QImage>
#include <QMetaType>

#include <cstddef>
#include <cstdint>
#include <span>

namespace anigif {

class Picture
{
public:
    Picture() = default; // no picture

    // A picture of an image that has no source bytes (a cursor picture, say).
    static Picture FromImage(QImage image);

    bool IsNull() const { return m_image.isNull(); }
    const QImage &Image() const { return m_image; }
    const QByteArray &SourceBytes() const { return m_source; }

    friend bool operator==(const Picture &a, const Picture &b)
    {
        return a.m_source == b.m_source && a.m_image == b.m_image;
    }

private:
    friend Picture LoadPictureFromBytes(std::span<const std::uint8_t>, std::size_t, const char *);
    QImage m_image;
    QByteArray m_source;
};

// Loads a picture from the first `count` bytes of `bytes` with Qt's image readers (the format
// found from the content, or `format` when given). Any failure gives no picture.
Picture LoadPictureFromBytes(std::span<const std::uint8_t> bytes, std::size_t count,
                             const char *format = nullptr);

} // namespace anigif

Q_DECLARE_METATYPE(anigif::Picture)
