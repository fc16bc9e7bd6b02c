/*
 * Runs independent GIF decoders as child processes, reads GIFs back through Qt, and checks one
 * image's LZW data strictly, each reporting a gtest assertion result. Every tool wrapper goes
 * through RunTool, which fails when the fixed path is not executable, the process does not start
 * within 10 s, runs past 60 s, or exits abnormally or non-zero. ReadLzwStream first joins the
 * length-prefixed sub-blocks into one byte string. It then decodes codes of 9 to 12 bits, least
 * significant bit first, with a table rebuilt at each clear code.
 */
#include "gif_writer_test_tools.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>

#include <utility>

namespace anigif_test {

testing::AssertionResult RunTool(const QString &program, const QStringList &args, QByteArray *out)
{
    // Checking the fixed path first gives a message about installing the decoders instead of a
    // bare start failure.
    if (!QFileInfo(program).isExecutable())
        return testing::AssertionFailure()
               << program.toStdString()
               << " is missing: install the decoders with scripts/install-deps";
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return testing::AssertionFailure() << program.toStdString() << " did not start";
    // Closing standard input gives the child end-of-file, so a tool that reads it does not wait
    // forever.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waiting after the kill makes sure the process has ended before QProcess goes out of
        // scope.
        process.waitForFinished();
        return testing::AssertionFailure() << program.toStdString() << " took too long";
    }
    *out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return testing::AssertionFailure()
               << program.toStdString() << " " << args.join(' ').toStdString() << " failed ("
               << process.exitCode() << "): " << process.readAllStandardError().toStdString();
    return testing::AssertionSuccess();
}

testing::AssertionResult WriteFile(const QString &path, const std::vector<std::uint8_t> &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return testing::AssertionFailure() << "cannot write " << path.toStdString();
    // QFile::write reports the byte count as qint64, so the expected size is cast to compare the
    // two; any difference counts as a short write.
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char *>(bytes.data()), size) != size)
        return testing::AssertionFailure() << "short write to " << path.toStdString();
    return testing::AssertionSuccess();
}

testing::AssertionResult GiflibIndices(const QString &path, QByteArray *indices)
{
    // With -r, giftext prints the raw colour indices instead of the block description.
    return RunTool("/usr/bin/giftext", {"-r", path}, indices);
}

testing::AssertionResult GiflibText(const QString &path, QString *text)
{
    QByteArray out;
    // The text is converted whatever the result, so a failing run still leaves its output in
    // `text`.
    auto result = RunTool("/usr/bin/giftext", {path}, &out);
    *text = QString::fromUtf8(out);
    return result;
}

testing::AssertionResult PillowDescription(const QString &path, QJsonObject *description)
{
    // Frames after the first stay in mode P while they share the first frame's palette.
    static const char script[] = R"(
import json, sys
from PIL import Image, GifImagePlugin
GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY
im = Image.open(sys.argv[1])
loop = im.info.get("loop")
frames = []
for n in range(im.n_frames):
    im.seek(n)
    box = list(im.tile[0][1]) if im.tile else None
    # The first frame's transparent index is in info, a later frame's in its tile's arguments.
    clear = im.info.get("transparency")
    if clear is None and im.tile and im.tile[0][3][2] >= 0:
        clear = im.tile[0][3][2]
    frame = {"duration": im.info.get("duration"), "transparency": clear,
             "disposal": im.disposal_method, "box": box}
    im.load()
    frame["mode"] = im.mode
    if im.mode == "P":
        frame["indices"] = bytes(im.getdata()).hex()
    frame["rgb"] = im.convert("RGB").tobytes().hex()
    frames.append(frame)
print(json.dumps({"size": list(im.size), "loop": loop, "frames": frames}))
)";
    QByteArray out;
    // With -c the script runs from the argument list, and `path` becomes sys.argv[1].
    auto result = RunTool("/usr/bin/python3", {"-c", script, path}, &out);
    if (!result)
        return result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    // A parse failure yields a document that is not an object, so this one check covers both bad
    // JSON and a top-level array; the message shows at most 200 bytes of the output.
    if (!document.isObject())
        return testing::AssertionFailure()
               << "Pillow's answer is not JSON: " << out.left(200).toStdString();
    *description = document.object();
    return testing::AssertionSuccess();
}

testing::AssertionResult MagickRgb(const QString &path, QByteArray *rgb)
{
    // The "[0]" suffix selects the first frame, and "rgb:-" writes raw RGB with no header to
    // standard output.
    return RunTool("/usr/bin/convert", {path + "[0]", "-depth", "8", "rgb:-"}, rgb);
}

testing::AssertionResult MagickComposedRgb(const QString &path, QByteArray *rgb)
{
    // -coalesce composes each frame over the ones before, so every frame comes out at full canvas
    // size.
    return RunTool("/usr/bin/convert", {path, "-coalesce", "-depth", "8", "rgb:-"}, rgb);
}

testing::AssertionResult MagickFrameInfo(const QString &path, QStringList *lines)
{
    QByteArray out;
    // The escaped backslash hands ImageMagick a literal "\n", which it expands, giving one line
    // per frame.
    auto result = RunTool("/usr/bin/identify", {"-format", "%T %D %X %Y %w %h\\n", path}, &out);
    *lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    return result;
}

testing::AssertionResult GifsicleInfo(const QString &path, QString *info)
{
    QByteArray out;
    auto result = RunTool("/usr/bin/gifsicle", {"--info", path}, &out);
    *info = QString::fromUtf8(out);
    return result;
}

testing::AssertionResult QtRead(const QString &path, QtFrames *frames)
{
    QImageReader reader(path, "gif");
    if (!reader.canRead())
        return testing::AssertionFailure() << "Qt cannot read " << path.toStdString();
    frames->loopCount = reader.loopCount();
    for (;;) {
        QImage image = reader.read();
        // A null image ends the loop both at the end of the file and on an error; the error counts
        // only when no frame was read.
        if (image.isNull())
            break;
        frames->delaysMs.push_back(reader.nextImageDelay());
        frames->images.push_back(std::move(image));
    }
    if (frames->images.empty())
        return testing::AssertionFailure()
               << "Qt read no frame: " << reader.errorString().toStdString();
    return testing::AssertionSuccess();
}

QByteArray RgbBytes(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    bytes.reserve(rgb.width() * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    return bytes;
}

testing::AssertionResult ReadLzwStream(const std::uint8_t *data, std::size_t size,
                                       LzwStream *stream)
{
    // Gather the sub-blocks.
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    for (;;) {
        if (at >= size)
            return testing::AssertionFailure() << "no block terminator";
        const std::size_t length = data[at++];
        if (length == 0)
            break;
        // Only lengths 1 to 254 are accepted here.
        if (length > 254)
            return testing::AssertionFailure() << "sub-block of " << length << " bytes";
        if (at + length > size)
            return testing::AssertionFailure() << "sub-block runs past the data";
        bytes.insert(bytes.end(), data + at, data + at + length);
        at += length;
    }
    // `at` has already moved past the zero terminator, so `consumed` includes it.
    stream->consumed = at;

    // Each table entry is a string stored as its prefix code (-1 for a single byte), its last byte
    // and its first byte.
    struct Entry
    {
        int prefix;
        std::uint8_t last;
        std::uint8_t first;
    };
    // 4096 entries cover every 12-bit code; codes 0–255 are literals, 256 is clear and 257 is end,
    // as for a minimum code size of 8.
    std::vector<Entry> table(4096);
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = {-1, static_cast<std::uint8_t>(i),
                                              static_cast<std::uint8_t>(i)};
    // Following the prefixes from `code` back to a literal collects the bytes last-first, so they
    // are appended reversed.
    auto output = [&](int code) {
        std::vector<std::uint8_t> text;
        for (int c = code; c >= 0; c = table[static_cast<std::size_t>(c)].prefix)
            text.push_back(table[static_cast<std::size_t>(c)].last);
        stream->indices.insert(stream->indices.end(), text.rbegin(), text.rend());
    };

    std::size_t bitPos = 0;
    const std::size_t bitCount = bytes.size() * 8;
    int width = 9;
    int next = 258;
    int previous = -1;
    for (;;) {
        if (bitPos + static_cast<std::size_t>(width) > bitCount)
            return testing::AssertionFailure()
                   << "data ends before the end code (code " << stream->codes.size() << ")";
        int code = 0;
        for (int b = 0; b < width; ++b, ++bitPos)
            code |= ((bytes[bitPos / 8] >> (bitPos % 8)) & 1) << b;
        stream->codes.push_back(code);
        stream->widths.push_back(width);
        if (code == 256) {
            width = 9;
            next = 258;
            previous = -1;
            continue;
        }
        if (code == 257)
            break;
        // The first code after a clear, or at the very start, must be a literal and defines no
        // table entry.
        if (previous < 0) {
            if (code > 255)
                return testing::AssertionFailure() << "first code after a clear is " << code;
            output(code);
            previous = code;
            continue;
        }
        if (code > next)
            return testing::AssertionFailure() << "code " << code << " not yet defined";
        // When code equals `next`, the string is not defined yet: it is the previous string plus
        // that string's own first byte.
        const std::uint8_t first = code == next ? table[static_cast<std::size_t>(previous)].first
                                                : table[static_cast<std::size_t>(code)].first;
        if (next < 4096) {
            table[static_cast<std::size_t>(next)] = {
                previous, first, table[static_cast<std::size_t>(previous)].first};
            ++next;
            // For example, entry 511 makes `next` 512 = 1 << 9, so the width grows to 10. Once
            // `next` reaches 4096 nothing more is added and codes stay 12 bits wide.
            if (next == (1 << width) && width < 12)
                ++width;
        }
        output(code);
        previous = code;
    }
    // What follows the end code: zero padding up to the byte, then nothing.
    for (; bitPos % 8 != 0; ++bitPos)
        if ((bytes[bitPos / 8] >> (bitPos % 8)) & 1)
            return testing::AssertionFailure() << "non-zero padding after the end code";
    // Any whole bytes left after the padded end code are reported by count.
    if (bitPos / 8 != bytes.size())
        return testing::AssertionFailure()
               << bytes.size() - bitPos / 8 << " bytes after the end code";
    return testing::AssertionSuccess();
}

} // namespace anigif_test
