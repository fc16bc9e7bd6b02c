#pragma once
// The load path without a control: read, build every frame, and paint frames onto images.
#include "anigif/frame_builder.h"
#include "anigif/gif_document.h"
#include "anigif/gif_reader.h"
#include "anigif/renderer.h"

#include <QImage>
#include <QPainter>
#include <QSize>

#include <cstdint>
#include <span>

namespace giftest {

inline bool LoadDocument(std::span<const std::uint8_t> file, anigif::GifDocument &doc,
                         bool firstOnly = false)
{
    if (anigif::ParseGifBlocks(file, doc) == 0)
        return false;
    anigif::FrameBuild build;
    if (!build.Begin(doc, file, firstOnly))
        return false;
    if (!firstOnly)
        build.DecodeRest(doc, file);
    build.End();
    doc.Info.ScaleX = doc.Info.ScaleY = 1.0f;
    return true;
}

// Paints a frame onto a transparent image of the logical size (or `size`).
inline QImage PaintToImage(anigif::GifDocument &doc, int frameNo, QSize size = {})
{
    if (size.isEmpty())
        size = QSize(doc.Info.Width, doc.Info.Height);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    anigif::PaintFrame(doc, frameNo, painter);
    painter.end();
    return image;
}

} // namespace giftest
