#pragma once
// Independent GIF tools (ImageMagick, gifsicle, giflib's giftext and gifbuild, Python's PIL)
// run without a shell, and parsers of what they print. A missing tool fails the test that
// needs it, loudly: these tests never skip.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace giftest {

struct ToolResult
{
    bool ok = false; // started, finished, exit code 0
    QByteArray out;
    QString error; // what went wrong, for the failure message
};

// Runs `program` (a name looked up on PATH, or an absolute path) in `dir`.
ToolResult RunTool(const QString &program, const QStringList &args, const QString &dir);

// The fixture corpus, made at test time by the tools.
std::vector<std::string> CorpusNames();
// Makes the fixture in `dir`; returns the GIF's path, or an empty string and what went wrong.
QString MakeFixture(const std::string &name, const QString &dir, QString *error);
// Makes every fixture in a folder of its own under `corpus` (emptied first) as <name>.gif.
bool MakeCorpus(const QString &corpus, QString *error);
// The fixture's GIF: from the corpus that ctest made once for the run (kCorpusVariable names
// its folder), or else made in `dir`. An empty string after adding a test failure.
inline constexpr char kCorpusVariable[] = "MORVASK_TOOL_CORPUS";
QString Fixture(const std::string &name, const QString &dir);

// One image as a tool reports it.
struct ToolFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    int delayCs = 0;
    int disposal = 0;    // as stored in the file
    int transIndex = -1; // -1: none
    bool localTable = false;
    bool interlaced = false;
};

// giftext: every image with the graphic control extension before it.
std::vector<ToolFrame> ParseGiftext(const QByteArray &out);

struct GifsicleInfo
{
    int screenWidth = 0, screenHeight = 0;
    bool hasLoop = false;
    int loop = 0; // 0 = forever
    std::vector<ToolFrame> frames;
};
GifsicleInfo ParseGifsicleInfo(const QByteArray &out);

// gifbuild -d: the colour indices of every image, row by row from its top row.
struct IndexImage
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> indices;
};
std::vector<IndexImage> ParseGifbuildDump(const QByteArray &out, QString *error);

// convert <gif> -coalesce <extra...>: every composed frame as ARGB.
std::vector<QImage> ConvertCoalesce(const QString &gif, const QStringList &extra,
                                    const QString &dir, QString *error);

} // namespace giftest
