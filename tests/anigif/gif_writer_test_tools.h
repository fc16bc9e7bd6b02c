#pragma once
// Test helpers for GIF output: independent decoders run as programs (giflib's giftext, Pillow,
// ImageMagick, gifsicle), Qt's reader, and a strict reader of the LZW code stream.
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace anigif_test {

// Runs `program` with `args` (no shell) and gives its standard output. Fails, with the program's
// error output, when the program is missing, cannot start, takes over 60 s or exits non-zero.
testing::AssertionResult RunTool(const QString &program, const QStringList &args, QByteArray *out);

// Writes `bytes` to `path`.
testing::AssertionResult WriteFile(const QString &path, const std::vector<std::uint8_t> &bytes);

// giflib (giftext -r): the raw colour indices of every image of the file, one after another.
testing::AssertionResult GiflibIndices(const QString &path, QByteArray *indices);

// giflib (giftext): the text description of the file's blocks.
testing::AssertionResult GiflibText(const QString &path, QString *text);

// Pillow: {"size":[w,h], "loop":n|null, "frames":[{"duration","transparency","disposal",
// "box":[x0,y0,x1,y1], "mode", "indices" (hex, frames Pillow keeps in mode P), "rgb" (hex, the
// composed frame)}]}.
testing::AssertionResult PillowDescription(const QString &path, QJsonObject *description);

// ImageMagick: the first image as 8-bit RGB.
testing::AssertionResult MagickRgb(const QString &path, QByteArray *rgb);

// ImageMagick: every frame composed (-coalesce), 8-bit RGB, one after another.
testing::AssertionResult MagickComposedRgb(const QString &path, QByteArray *rgb);

// ImageMagick identify: per frame "delay disposal left top width height".
testing::AssertionResult MagickFrameInfo(const QString &path, QStringList *lines);

// gifsicle --info.
testing::AssertionResult GifsicleInfo(const QString &path, QString *info);

// Qt's reader: every composed frame, with the delays (ms) and the loop count it reports.
struct QtFrames
{
    std::vector<QImage> images;
    std::vector<int> delaysMs;
    int loopCount = 0;
};
testing::AssertionResult QtRead(const QString &path, QtFrames *frames);

// The RGB bytes (3 per pixel) of an image, its alpha ignored.
QByteArray RgbBytes(const QImage &image);

// A strict reader of one image's LZW data (the sub-blocks after the minimum code size 8): every
// code with the width it was read at, the decoded indices, and the bytes the data took including
// the terminator. Fails on a malformed stream, on data ending before the end code, and on bytes
// after the end code other than the block terminator.
struct LzwStream
{
    std::vector<int> codes;
    std::vector<int> widths;
    std::vector<std::uint8_t> indices;
    std::size_t consumed = 0; // from the first length byte to the terminator included
};
testing::AssertionResult ReadLzwStream(const std::uint8_t *data, std::size_t size,
                                       LzwStream *stream);

} // namespace anigif_test
