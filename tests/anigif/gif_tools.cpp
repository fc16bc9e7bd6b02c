/*
 * Produces and inspects reference GIFs with outside programs to compare the reader against.
 * Recipes gives each fixture a list of tool steps run in order in one folder, where a later step
 * may read a file an earlier one wrote and the last writes out.gif; MakeFixture runs them through
 * RunTool, MakeCorpus builds every fixture into one folder ahead of time, and Fixture takes the
 * corpus copy when the corpus variable is set or builds on the spot otherwise. The parse functions
 * turn tool listings into ToolFrame, GifsicleInfo and IndexImage values, and ConvertCoalesce reads
 * ImageMagick's composed frames back as QImages.
 */
#include "gif_tools.h"

#include <QChar>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace giftest {

namespace {

// Debian's Python with PIL; the python3 first on PATH may lack it.
const QString kPython = QStringLiteral("/usr/bin/python3");

// An absolute path is used only if it is executable; any other name is searched on PATH; an empty
// result means not found.
QString Locate(const QString &program)
{
    if (QFileInfo(program).isAbsolute())
        return QFileInfo(program).isExecutable() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

// Writes a picture of moving squares in 16-colour palettes that change per frame, with a
// transparent index, four disposals, a loop count and interlacing.
const char *const kPilScript = R"(import sys
from PIL import Image
frames = []
for k in range(4):
    im = Image.new("P", (32, 24), 0)
    pal = []
    for i in range(16):
        pal += [(i * 16 + k * 40) % 256, (i * 37 + k * 10) % 256, (255 - i * 15 - k * 30) % 256]
    im.putpalette(pal)
    px = im.load()
    for y in range(24):
        for x in range(32):
            px[x, y] = (x // 3 + y // 3 + k) % 15 if (x + y + k) % 5 else 15
    frames.append(im)
frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], duration=[40, 70, 30, 100],
               loop=5, disposal=[1, 2, 3, 1], transparency=15, optimize=False, interlace=True)
)";

// One program run of a recipe; program goes through Locate, so it is a PATH name or an absolute
// path such as kPython.
struct Step
{
    QString program;
    QStringList args;
};

// ImageMagick's arguments for frames of 17, 3, 4, 9, 6, 2 and 1 rows (every layout of the
// interlace passes, with the 3 and 4 rows where Qt's reader misplaces them) whose rows differ.
QStringList InterlaceFrames()
{
    // Split on single spaces, so each parenthesis becomes its own argument and no argument may
    // contain a space.
    return QStringLiteral("-size 20x17 gradient:red-blue "
                          "( -size 20x1 xc:red -size 20x1 xc:lime -size 20x1 xc:blue -append ) "
                          "( -size 20x1 xc:yellow -size 20x1 xc:navy -size 20x1 xc:white "
                          "-size 20x1 xc:black -append ) "
                          "( -size 14x9 gradient:white-black ) ( -size 20x6 gradient:lime-purple ) "
                          "( -size 20x2 gradient:orange-teal ) ( -size 20x1 xc:gray )")
        .split(' ');
}

// Each recipe writes "out.gif" in the fixture folder.
const std::map<std::string, std::vector<Step>> &Recipes()
{
    // Built once on first call; the map keeps names sorted, which fixes the order of CorpusNames
    // and of corpus building. The pil_mixed step runs make.py, which MakeFixture writes into the
    // folder first.
    static const std::map<std::string, std::vector<Step>> recipes = {
        // Mixed disposals, offsets and local tables.
        {"im_disposals",
         {{"convert",
           {"-dispose", "none",       "-delay", "10",        "-size", "40x30", "xc:red",
            "-dispose", "background", "-page",  "40x30+5+5", "-size", "10x10", "xc:blue",
            "-dispose", "previous",   "-page",  "+20+10",    "-size", "8x8",   "xc:green",
            "-dispose", "none",       "-page",  "+0+0",      "-size", "6x6",   "xc:yellow",
            "-loop",    "3",          "out.gif"}}}},
        // Transparent frames over each other with every disposal.
        {"im_transparent",
         {{"convert",
           {"-dispose",
            "none",
            "-delay",
            "5",
            "-size",
            "30x30",
            "xc:none",
            "-fill",
            "red",
            "-draw",
            "circle 15,15 15,4",
            "-dispose",
            "background",
            "(",
            "-size",
            "30x30",
            "xc:none",
            "-fill",
            "blue",
            "-draw",
            "rectangle 3,3 12,26",
            ")",
            "-dispose",
            "previous",
            "(",
            "-size",
            "30x30",
            "xc:none",
            "-fill",
            "lime",
            "-draw",
            "circle 20,20 20,14",
            ")",
            "-dispose",
            "none",
            "(",
            "-size",
            "30x30",
            "xc:none",
            "-fill",
            "yellow",
            "-draw",
            "rectangle 0,0 29,2",
            ")",
            "-loop",
            "0",
            "out.gif"}}}},
        // ImageMagick's frame optimisation: cropped frames over a kept background.
        {"im_optimize",
         {{"convert",
           {"-delay",
            "8",
            "-size",
            "40x40",
            "gradient:white-gray",
            "(",
            "+clone",
            "-fill",
            "red",
            "-draw",
            "rectangle 5,5 15,15",
            ")",
            "(",
            "+clone",
            "-fill",
            "blue",
            "-draw",
            "rectangle 20,20 34,30",
            ")",
            "(",
            "-clone",
            "0",
            "-fill",
            "green",
            "-draw",
            "circle 30,8 30,3",
            ")",
            "-loop",
            "2",
            "-layers",
            "Optimize",
            "out.gif"}}}},
        // gifsicle's strongest optimisation of a moving circle on a gradient.
        {"gifsicle_o3",
         {{"convert",
           {"-delay",
            "6",
            "-size",
            "48x32",
            "gradient:yellow-navy",
            "(",
            "-clone",
            "0",
            "-fill",
            "red",
            "-draw",
            "circle 10,16 10,8",
            ")",
            "(",
            "-clone",
            "0",
            "-fill",
            "red",
            "-draw",
            "circle 24,16 24,8",
            ")",
            "(",
            "-clone",
            "0",
            "-fill",
            "red",
            "-draw",
            "circle 38,16 38,8",
            ")",
            "-delete",
            "0",
            "-colors",
            "64",
            "raw.gif"}},
          {"gifsicle", {"-O3", "raw.gif", "-o", "out.gif"}}}},
        // Interlaced frames of 5, 3 and 1 rows.
        {"interlaced_small",
         {{"convert", {"-size",    "20x5",       "gradient:red-blue",
                       "-dispose", "background", "(",
                       "-size",    "20x3",       "xc:green",
                       ")",        "-dispose",   "none",
                       "-page",    "20x5+4+2",   "(",
                       "-size",    "7x1",        "xc:yellow",
                       ")",        "raw.gif"}},
          {"gifsicle", {"--interlace", "raw.gif", "-o", "out.gif"}}}},
        // ImageMagick's interlaced frames. Its writer misplaces the rows of 3- and 4-row images
        // much as Qt's reader does; what counts is where the file puts them, as giflib reads it.
        {"im_interlaced",
         {{"convert", InterlaceFrames() << "-interlace"
                                        << "GIF"
                                        << "out.gif"}}},
        // The same frames interlaced by gifsicle, which places every row as the format says.
        {"gifsicle_interlaced",
         {{"convert", InterlaceFrames() << "raw.gif"},
          {"gifsicle", {"--interlace", "raw.gif", "-o", "out.gif"}}}},
        // A 300 x 300 noise frame of 256 colours: the LZW table fills and is cleared many times.
        {"noise300",
         {{"convert",
           {"-seed", "7", "-size", "300x300", "xc:", "+noise", "Random", "-colors", "256",
            "out.gif"}}}},
        // PIL: local tables on every frame, a transparent index, all disposals.
        {"pil_mixed", {{kPython, {"make.py", "out.gif"}}}},
        // gifsicle putting separate pictures together at offsets with a loop count.
        {"gifsicle_assembled",
         {{"convert", {"-size", "12x10", "xc:orange", "a.gif"}},
          {"convert", {"-size", "6x5", "xc:purple", "b.gif"}},
          {"convert", {"-size", "8x4", "xc:cyan", "-fill", "black", "-draw", "point 3,2", "c.gif"}},
          {"gifsicle",
           {"--loopcount=4",
            "--delay",
            "7",
            "a.gif",
            "--disposal=background",
            "--position",
            "3,2",
            "b.gif",
            "--disposal=previous",
            "--position",
            "1,5",
            "-t",
            "#00FFFF",
            "c.gif",
            "--disposal=none",
            "--position",
            "0,0",
            "b.gif",
            "-o",
            "out.gif"}}}},
    };
    return recipes;
}

} // namespace

ToolResult RunTool(const QString &program, const QStringList &args, const QString &dir)
{
    ToolResult r;
    // A missing program is reported before any start is tried, with the install hint in the
    // message.
    const QString path = Locate(program);
    if (path.isEmpty()) {
        r.error =
            QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(program);
        return r;
    }
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(path, args);
    // The process gets 30 s to start and 120 s to finish; either timeout is an error carrying Qt's
    // error text.
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
        r.error = QStringLiteral("%1 did not run: %2").arg(program, p.errorString());
        return r;
    }
    // Standard output is kept even when the exit check below fails; only standard error goes into
    // that message.
    r.out = p.readAllStandardOutput();
    // ok is set only for a normal exit with code 0, so a crash and a nonzero code both fail.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.error = QStringLiteral("%1 %2 failed (%3): %4")
                      .arg(program, args.join(' '))
                      .arg(p.exitCode())
                      .arg(QString::fromLocal8Bit(p.readAllStandardError()));
        return r;
    }
    r.ok = true;
    return r;
}

std::vector<std::string> CorpusNames()
{
    std::vector<std::string> names;
    // Map order makes the names come out sorted.
    for (const auto &[name, steps] : Recipes())
        names.push_back(name);
    return names;
}

// error must point to a string; it is written only on failure, and every empty return comes with
// it set.
QString MakeFixture(const std::string &name, const QString &dir, QString *error)
{
    const auto it = Recipes().find(name);
    if (it == Recipes().end()) {
        *error = QStringLiteral("no fixture %1").arg(QString::fromStdString(name));
        return {};
    }
    if (name == "pil_mixed") {
        QFile script(QDir(dir).filePath("make.py"));
        // The script must exist before the steps run, since the only step of pil_mixed executes
        // make.py in the same folder.
        if (!script.open(QIODevice::WriteOnly) || script.write(kPilScript) < 0) {
            *error = QStringLiteral("cannot write the PIL script");
            return {};
        }
    }
    // Steps stop at the first failure; files from earlier steps stay in dir.
    for (const Step &step : it->second) {
        const ToolResult r = RunTool(step.program, step.args, dir);
        if (!r.ok) {
            *error = QStringLiteral("fixture %1: %2").arg(QString::fromStdString(name), r.error);
            return {};
        }
    }
    // The path is returned without checking that the last step really wrote out.gif.
    return QDir(dir).filePath("out.gif");
}

bool MakeCorpus(const QString &corpus, QString *error)
{
    QDir root(corpus);
    // The whole corpus folder is deleted before being made again, so anything else in it is lost.
    if (!root.removeRecursively() || !root.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot empty %1").arg(corpus);
        return false;
    }
    for (const std::string &name : CorpusNames()) {
        const QString folder = QString::fromStdString(name);
        if (!root.mkdir(folder)) {
            *error = QStringLiteral("cannot make %1 in %2").arg(folder, corpus);
            return false;
        }
        // Each fixture is built in its own subfolder, keeping the raw.gif, make.py and out.gif of
        // different recipes apart; out.gif is then copied up as the name plus .gif, the path
        // Fixture looks for.
        const QString gif = MakeFixture(name, root.filePath(folder), error);
        // MakeFixture has already filled error; the corpus is left partly built.
        if (gif.isEmpty())
            return false;
        if (!QFile::copy(gif, root.filePath(folder + QStringLiteral(".gif")))) {
            *error = QStringLiteral("cannot copy %1").arg(gif);
            return false;
        }
    }
    return true;
}

QString Fixture(const std::string &name, const QString &dir)
{
    // With the corpus variable set, a missing file is a test failure and nothing is built; unset,
    // the fixture is made in dir. Either failure returns an empty path after a non-fatal gtest
    // failure, so callers must check for empty.
    const QString corpus = qEnvironmentVariable(kCorpusVariable);
    if (!corpus.isEmpty()) {
        const QString gif = QDir(corpus).filePath(QString::fromStdString(name) + ".gif");
        if (!QFileInfo(gif).isFile()) {
            ADD_FAILURE() << "fixture " << name << " is not in " << corpus.toStdString()
                          << " (ctest makes the corpus in the test anigif_tool_corpus)";
            return {};
        }
        return gif;
    }
    QString error;
    const QString gif = MakeFixture(name, dir, &error);
    if (gif.isEmpty())
        ADD_FAILURE() << error.toStdString();
    return gif;
}

std::vector<ToolFrame> ParseGiftext(const QByteArray &out)
{
    std::vector<ToolFrame> frames;
    ToolFrame pending;
    // Fields of a graphics control block gather in pending until the next "Image #" line, which
    // appends them as a new frame and starts a fresh pending, so each image gets the control block
    // printed before it and an image without one gets a default ToolFrame.
    static const QRegularExpression size(QStringLiteral(
        "Image Size - Left = (\\d+), Top = (\\d+), Width = (\\d+), Height = (\\d+)"));
    static const QRegularExpression number(QStringLiteral(":\\s*(-?\\d+)"));
    bool inImage = false;
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        // Takes the first number after a colon; a line without one gives 0.
        const auto value = [&] { return number.match(line).captured(1).toInt(); };
        // A new control block ends the descriptor lines of the previous image, so later lines are
        // no longer applied to frames.back().
        if (line.startsWith("GIF89 graphics control")) {
            inImage = false;
        } else if (line.startsWith("Disposal Mode")) {
            pending.disposal = value();
        } else if (line.startsWith("DelayTime")) {
            pending.delayCs = value();
        } else if (line.startsWith("Transparent Index")) {
            pending.transIndex = value();
        } else if (line.startsWith("Transparency on: no")) {
            pending.transIndex = -1;
        } else if (line.startsWith("Image #")) {
            frames.push_back(pending);
            pending = ToolFrame{};
            inImage = true;
        } else if (inImage && !frames.empty()) {
            ToolFrame &f = frames.back();
            if (const auto m = size.match(line); m.hasMatch()) {
                f.left = m.captured(1).toInt();
                f.top = m.captured(2).toInt();
                f.width = m.captured(3).toInt();
                f.height = m.captured(4).toInt();
            } else if (line.startsWith("Image is Interlaced")) {
                f.interlaced = true;
            } else if (line.startsWith("Image Has Color Map")) {
                f.localTable = true;
            }
        }
    }
    return frames;
}

GifsicleInfo ParseGifsicleInfo(const QByteArray &out)
{
    GifsicleInfo info;
    static const QRegularExpression screen(QStringLiteral("logical screen (\\d+)x(\\d+)"));
    // The position part is optional; when absent the empty captures convert to 0, so left and top
    // read 0. The rest of the line is searched for interlaced and transparent.
    static const QRegularExpression image(
        QStringLiteral("\\+ image #\\d+ (\\d+)x(\\d+)(?: at (\\d+),(\\d+))?(.*)"));
    static const QRegularExpression trans(QStringLiteral("transparent (\\d+)"));
    static const QRegularExpression delay(QStringLiteral("delay (\\d+)\\.(\\d+)s"));
    static const QRegularExpression loop(QStringLiteral("loop count (\\d+)"));
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (const auto m = screen.match(line); m.hasMatch()) {
            info.screenWidth = m.captured(1).toInt();
            info.screenHeight = m.captured(2).toInt();
        } else if (line == "loop forever") {
            info.hasLoop = true;
            info.loop = 0;
        } else if (const auto l = loop.match(line); l.hasMatch()) {
            info.hasLoop = true;
            info.loop = l.captured(1).toInt();
        } else if (const auto m = image.match(line); m.hasMatch()) {
            ToolFrame f;
            f.width = m.captured(1).toInt();
            f.height = m.captured(2).toInt();
            f.left = m.captured(3).toInt();
            f.top = m.captured(4).toInt();
            const QString rest = m.captured(5);
            f.interlaced = rest.contains("interlaced");
            if (const auto t = trans.match(rest); t.hasMatch())
                f.transIndex = t.captured(1).toInt();
            info.frames.push_back(f);
        } else if (!info.frames.empty()) {
            ToolFrame &f = info.frames.back();
            if (line.startsWith("local color table"))
                f.localTable = true;
            if (line.contains("disposal")) {
                // asis, background and previous become the GIF disposal numbers 1, 2 and 3; any
                // other disposal word gives 0.
                f.disposal = line.contains("disposal asis")         ? 1
                             : line.contains("disposal background") ? 2
                             : line.contains("disposal previous")   ? 3
                                                                    : 0;
            }
            if (const auto d = delay.match(line); d.hasMatch())
                f.delayCs = d.captured(1).toInt() * 100 + d.captured(2).toInt();
        }
    }
    return info;
}

std::vector<IndexImage> ParseGifbuildDump(const QByteArray &out, QString *error)
{
    std::vector<IndexImage> images;
    // screenKeys maps a key character of the global map to its entry; imageKeys does the same for
    // the local map of the current image and is cleared at each image map.
    std::map<QChar, int> screenKeys, imageKeys;
    std::map<QChar, int> *filling = nullptr;
    bool imageHasMap = false;
    int entry = 0;
    const QList<QByteArray> lines = out.split('\n');
    static const QRegularExpression rgb(QStringLiteral("^rgb \\d+ \\d+ \\d+(?: is (\\S))?$"));
    static const QRegularExpression bits(QStringLiteral("^image bits (\\d+) by (\\d+)( hex)?"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromLatin1(lines[i]).trimmed();
        if (line == "screen map") {
            filling = &screenKeys;
            entry = 0;
        } else if (line == "image map") {
            imageKeys.clear();
            imageHasMap = true;
            filling = &imageKeys;
            entry = 0;
        } else if (line == "end") {
            filling = nullptr;
        } else if (filling && line.startsWith("rgb ")) {
            const auto m = rgb.match(line);
            if (m.hasMatch() && !m.captured(1).isEmpty())
                (*filling)[m.captured(1).at(0)] = entry;
            ++entry;
        } else if (line.startsWith("image # ")) {
            // A new image uses the screen map unless an image map line follows its header.
            imageHasMap = false;
        } else if (const auto m = bits.match(line); m.hasMatch()) {
            IndexImage img;
            img.width = m.captured(1).toInt();
            img.height = m.captured(2).toInt();
            const bool hex = !m.captured(3).isEmpty();
            const auto &keys = imageHasMap ? imageKeys : screenKeys;
            for (int y = 0; y < img.height; ++y) {
                // Raster rows are read by advancing the shared i, so they are consumed here and
                // never matched as commands by the outer loop.
                if (++i >= lines.size()) {
                    *error = QStringLiteral("raster cut short");
                    // Any error returns no images at all, not the ones read so far.
                    return {};
                }
                const QByteArray row = lines[i].trimmed();
                // Hex rasters take two characters per pixel, e.g. a 4-pixel row "000a0b0f" gives
                // 0, 10, 11, 15; others take one key character per pixel.
                if (row.size() != img.width * (hex ? 2 : 1)) {
                    *error = QStringLiteral("row %1 of image %2 has %3 characters")
                                 .arg(y)
                                 .arg(images.size() + 1)
                                 .arg(row.size());
                    return {};
                }
                for (int x = 0; x < img.width; ++x) {
                    if (hex) {
                        img.indices.push_back(
                            static_cast<std::uint8_t>(row.mid(2 * x, 2).toInt(nullptr, 16)));
                    } else {
                        const auto k = keys.find(QChar::fromLatin1(row[x]));
                        if (k == keys.end()) {
                            *error =
                                QStringLiteral("unknown key %1").arg(QChar::fromLatin1(row[x]));
                            return {};
                        }
                        img.indices.push_back(static_cast<std::uint8_t>(k->second));
                    }
                }
            }
            images.push_back(std::move(img));
        }
    }
    return images;
}

std::vector<QImage> ConvertCoalesce(const QString &gif, const QStringList &extra,
                                    const QString &dir, QString *error)
{
    // One run writes the frames and then prints the size of each composed frame.
    QStringList args{gif, "-coalesce"};
    // The backslash-n reaches ImageMagick as two characters, which its format string turns into a
    // newline, giving one "width height" line per composed frame.
    args << extra << "-depth"
         << "8"
         << "-write"
         << "rgba:frames.rgba"
         << "-format"
         << "%w %h\\n"
         << "info:";
    const ToolResult run = RunTool("convert", args, dir);
    if (!run.ok) {
        *error = run.error;
        return {};
    }
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    const QList<QByteArray> wh = lines.value(0).split(' ');
    // Only the first line's size is used, since coalesced frames share the canvas size; a line
    // that does not parse gives 0 and is caught below.
    const int width = wh.value(0).toInt(), height = wh.value(1).toInt();
    QFile f(QDir(dir).filePath("frames.rgba"));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no frames written");
        return {};
    }
    const QByteArray raw = f.readAll();
    const qsizetype frameBytes = qsizetype{width} * height * 4;
    // The file must hold exactly one frame per printed line, e.g. 40 x 30 with 4 lines needs 19200
    // bytes, 4800 per frame.
    if (frameBytes == 0 || raw.size() % frameBytes != 0 ||
        raw.size() / frameBytes != lines.size()) {
        *error = QStringLiteral("%1 bytes for %2 frames of %3x%4")
                     .arg(raw.size())
                     .arg(lines.size())
                     .arg(width)
                     .arg(height);
        return {};
    }
    std::vector<QImage> frames;
    for (qsizetype at = 0; at < raw.size(); at += frameBytes) {
        QImage img(width, height, QImage::Format_ARGB32);
        const auto *p = reinterpret_cast<const std::uint8_t *>(raw.constData() + at);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, p += 4)
                img.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
        frames.push_back(img);
    }
    return frames;
}

} // namespace giftest
