// The built-in pictures as the program holds them: every id of the inventory at its size, the
// button looks, the animations and their loops, and the generator's output being the same on
// every run.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLatin1String>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "anigif/gif_document.h"
#include "anigif_pipeline.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

// ---- the inventory, as the table expects it ------------------------------------------------

std::map<int, QSize> ExpectedInventory()
{
    std::map<int, QSize> m;
    auto range = [&m](int from, int to, QSize size) {
        for (int id = from; id <= to; ++id)
            m[id] = size;
    };
    auto ids = [&m](std::initializer_list<int> list, QSize size) {
        for (int id : list)
            m[id] = size;
    };
    // Card faces, large set: suit index s, rank r at 16 s + r; 16, 17, 18 jokers and wild face.
    for (int s = 0; s < 4; ++s)
        range(16 * s + 3, 16 * s + 15, QSize(92, 122));
    range(16, 18, QSize(92, 122));
    range(301, 355, QSize(72, 95)); // small set
    range(150, 151, QSize(48, 30)); // send
    range(152, 169, QSize(55, 31)); // other bottom-bar buttons
    range(283, 300, QSize(43, 24)); // small bottom-bar buttons
    range(170, 173, QSize(70, 29)); // OK, Cancel
    range(174, 177, QSize(64, 26)); // off, on, blue, green
    range(178, 186, QSize(66, 38)); // play, hint, pass
    range(187, 192, QSize(62, 25)); // sort, previous trick, restore
    range(212, 215, QSize(66, 38)); // claim buttons
    ids({220, 221, 224, 225, 228, 229, 230, 232, 233, 235, 236, 238}, QSize(131, 102));
    range(240, 259, QSize(85, 90));             // avatars
    ids({260, 263, 269, 272}, QSize(146, 200)); // face-down piles: left
    ids({261, 264, 270, 273}, QSize(214, 159)); // top
    ids({262, 265, 271, 274}, QSize(148, 200)); // right
    ids({275}, QSize(110, 146));
    ids({276}, QSize(62, 58));
    ids({277}, QSize(42, 47));
    range(280, 282, QSize(70, 29));
    ids({400}, QSize(72, 98));
    range(401, 402, QSize(52, 56));
    range(516, 519, QSize(57, 13));
    ids({520}, QSize(100, 100));
    ids({521}, QSize(500, 461));
    // The window's design.
    range(403, 404, QSize(1024, 768)); // green and blue table
    ids({405}, QSize(800, 600));       // table of a small screen
    ids({406}, QSize(1024, 96));       // top bar
    ids({407}, QSize(1024, 117));      // bottom bar
    ids({408}, QSize(394, 39));        // location strip
    ids({409}, QSize(80, 40));         // multiplier badge
    ids({410}, QSize(80, 29));         // wealth multiplier badge
    ids({411}, QSize(70, 29));         // first-player marker
    ids({412}, QSize(73, 130));        // indicator card frame
    ids({413}, QSize(82, 80));         // web pane frame
    ids({414}, QSize(185, 35));        // seat-change strip
    range(415, 418, QSize(100, 36));   // settings row labels
    ids({419}, QSize(46, 220));        // frame skin
    ids({420}, QSize(32, 32));         // icon
    range(421, 426, QSize(16, 16));    // close and minimise, three looks each
    ids({427}, QSize(174, 92));        // stock-phrase bubble windows by position
    ids({428}, QSize(198, 92));
    range(429, 430, QSize(208, 104));
    return m;
}

QString ResourcePath(int id)
{
    return QStringLiteral(":/pictures/%1.gif").arg(id);
}

QByteArray ResourceBytes(int id)
{
    QFile f(ResourcePath(id));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- decoders: one column each ---------------------------------------------------------------

struct Decoded
{
    bool ok = false;
    QSize size;
    std::vector<QImage> frames; // ARGB32
};

Decoded DecodeWithQt(const QByteArray &bytes)
{
    Decoded d;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    d.size = reader.size();
    QImage frame;
    while (reader.read(&frame))
        d.frames.push_back(frame.convertToFormat(QImage::Format_ARGB32));
    d.ok = !d.frames.empty();
    return d;
}

// The animated picture control's own reader and frame builder, each frame composed as the
// control paints it.
Decoded DecodeWithOwnReader(const QByteArray &bytes)
{
    Decoded d;
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                             static_cast<std::size_t>(bytes.size()));
    anigif::GifDocument doc;
    if (!giftest::LoadDocument(file, doc))
        return d;
    d.size = QSize(doc.Info.Width, doc.Info.Height);
    for (int frame = 1; frame <= doc.FrameCount(); ++frame)
        d.frames.push_back(
            giftest::PaintToImage(doc, frame).convertToFormat(QImage::Format_ARGB32));
    d.ok = !d.frames.empty();
    return d;
}

struct Decoder
{
    const char *name;
    std::function<Decoded(const QByteArray &)> decode;
};

void PrintTo(const Decoder &d, std::ostream *os)
{
    *os << d.name;
}

const Decoder kDecoders[] = {{"qt", DecodeWithQt}, {"own_reader", DecodeWithOwnReader}};

class PictureDecoders : public testing::TestWithParam<Decoder>
{};

TEST_P(PictureDecoders, EveryInventoryIdDecodesAtItsSize)
{
    const auto expected = ExpectedInventory();
    ASSERT_EQ(expected.size(), 262u);
    EXPECT_EQ(expected.begin()->first, 3);
    EXPECT_EQ(expected.rbegin()->first, 521);
    for (const auto &[id, size] : expected) {
        SCOPED_TRACE(testing::Message() << "picture " << id);
        const QByteArray bytes = ResourceBytes(id);
        ASSERT_FALSE(bytes.isEmpty()) << "no resource " << ResourcePath(id).toStdString();
        EXPECT_TRUE(bytes.startsWith("GIF89a") || bytes.startsWith("GIF87a"));
        const Decoded d = GetParam().decode(bytes);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.size, size);
        for (const QImage &frame : d.frames)
            EXPECT_EQ(frame.size(), size);
    }
}

INSTANTIATE_TEST_SUITE_P(Builtin, PictureDecoders, testing::ValuesIn(kDecoders),
                         [](const testing::TestParamInfo<Decoder> &info) {
                             return info.param.name;
                         });

TEST(BuiltinPictures, HoldNothingBeyondTheInventory)
{
    const auto expected = ExpectedInventory();
    const QStringList names = QDir(QStringLiteral(":/pictures")).entryList(QDir::Files);
    std::set<int> found;
    for (const QString &name : names) {
        bool ok = false;
        const int id = QString(name).remove(QStringLiteral(".gif")).toInt(&ok);
        EXPECT_TRUE(ok && name == QStringLiteral("%1.gif").arg(id)) << name.toStdString();
        found.insert(id);
        EXPECT_TRUE(expected.count(id)) << "unexpected picture " << id;
    }
    EXPECT_EQ(found.size(), expected.size());
}

QImage Still(int id)
{
    const Decoded d = DecodeWithQt(ResourceBytes(id));
    return d.ok ? d.frames.front() : QImage();
}

// Buttons change their look under the mouse; the disabled play buttons look different again.
TEST(BuiltinPictures, ButtonLooksDiffer)
{
    std::vector<std::vector<int>> groups;
    for (int id = 150; id <= 168; id += 2)
        groups.push_back({id, id + 1}); // bottom bar
    for (int id = 283; id <= 299; id += 2)
        groups.push_back({id, id + 1}); // bottom bar, small screens
    groups.push_back({170, 171});
    groups.push_back({172, 173});
    for (int id = 178; id <= 184; id += 3)
        groups.push_back({id, id + 1, id + 2}); // normal, hover, disabled
    for (int id = 187; id <= 191; id += 2)
        groups.push_back({id, id + 1});
    groups.push_back({212, 213});
    groups.push_back({214, 215});
    groups.push_back({516, 518});
    groups.push_back({517, 519});
    groups.push_back({421, 422, 423});      // close: normal, hover, pressed
    groups.push_back({424, 425, 426});      // minimise
    groups.push_back({174, 175, 176, 177}); // the settings buttons tell their actions apart
    for (const auto &group : groups) {
        for (std::size_t i = 0; i < group.size(); ++i) {
            for (std::size_t j = i + 1; j < group.size(); ++j) {
                SCOPED_TRACE(testing::Message() << "pictures " << group[i] << " and " << group[j]);
                const QImage a = Still(group[i]), b = Still(group[j]);
                ASSERT_FALSE(a.isNull());
                ASSERT_FALSE(b.isNull());
                EXPECT_NE(a, b);
            }
        }
    }
}

// The control shows every built-in picture as Qt's reader does, frame by frame: its frames are
// decoded by its own indexed decoder, so this holds that decoder to Qt's on the real artwork.
TEST(BuiltinPictures, TheControlShowsEveryFrameAsQtDoes)
{
    int frames = 0;
    for (const auto &[id, size] : ExpectedInventory()) {
        SCOPED_TRACE(testing::Message() << "picture " << id);
        const QByteArray bytes = ResourceBytes(id);
        const Decoded qt = DecodeWithQt(bytes);
        const Decoded own = DecodeWithOwnReader(bytes);
        ASSERT_TRUE(qt.ok && own.ok);
        ASSERT_EQ(qt.frames.size(), own.frames.size());
        for (std::size_t i = 0; i < qt.frames.size(); ++i, ++frames) {
            // Premultiplied, so that a transparent pixel is one whatever colour it carries.
            EXPECT_EQ(qt.frames[i].convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      own.frames[i].convertToFormat(QImage::Format_ARGB32_Premultiplied))
                << "frame " << i + 1;
        }
    }
    EXPECT_GT(frames, 262);
}

// ---- animations ------------------------------------------------------------------------------

struct GifsicleInfo
{
    int images = 0;
    QString loop; // "forever", "count N" or empty without a loop extension
};

testing::AssertionResult Gifsicle(const QByteArray &bytes, GifsicleInfo *info)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gifsicle"));
    if (program.isEmpty())
        return testing::AssertionFailure() << "gifsicle is not installed (Debian package gifsicle)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.gif"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return testing::AssertionFailure() << "cannot write " << path.toStdString();
    f.close();
    QProcess p;
    p.start(program, {QStringLiteral("-I"), path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return testing::AssertionFailure()
               << "gifsicle failed: " << p.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const auto images = QRegularExpression(QStringLiteral("(\\d+) images?\\b")).match(text);
    if (!images.hasMatch())
        return testing::AssertionFailure() << "unexpected gifsicle output: " << text.toStdString();
    info->images = images.captured(1).toInt();
    const auto loop =
        QRegularExpression(QStringLiteral("\\n\\s*loop (forever|count \\d+)")).match(text);
    info->loop = loop.hasMatch() ? loop.captured(1) : QString();
    return testing::AssertionSuccess();
}

struct AnimationCase
{
    int id;
    const char *loop; // as gifsicle reports it
};

void PrintTo(const AnimationCase &c, std::ostream *os)
{
    *os << "picture " << c.id << ", loop " << c.loop;
}

class Animations : public testing::TestWithParam<AnimationCase>
{};

// Clock and alarm run until the table hides them; a bomb plays once and is gone.
TEST_P(Animations, HaveSeveralFramesAndTheLoopTheTableNeeds)
{
    const AnimationCase c = GetParam();
    const QByteArray bytes = ResourceBytes(c.id);
    GifsicleInfo info;
    ASSERT_TRUE(Gifsicle(bytes, &info));
    EXPECT_GE(info.images, 4);
    EXPECT_EQ(info.loop, QLatin1String(c.loop));
    const Decoded d = DecodeWithQt(bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(int(d.frames.size()), info.images);
    // Consecutive frames move.
    for (std::size_t i = 1; i < d.frames.size(); ++i)
        EXPECT_NE(d.frames[i - 1], d.frames[i]) << "frames " << i - 1 << " and " << i;
}

INSTANTIATE_TEST_SUITE_P(Builtin, Animations,
                         testing::Values(AnimationCase{276, "forever"},
                                         AnimationCase{277, "forever"},
                                         AnimationCase{520, "count 1"},
                                         AnimationCase{521, "count 1"}),
                         [](const testing::TestParamInfo<AnimationCase> &info) {
                             return "picture" + std::to_string(info.param.id);
                         });

// The countdown digits sit 26 pixels right of and below the clock's corner: what lies under
// them must not move and must stay dark, so that green and red digits read on it.
TEST(BuiltinPictures, TurnClockLeavesTheDigitsClear)
{
    const Decoded d = DecodeWithQt(ResourceBytes(276));
    ASSERT_TRUE(d.ok);
    const QRect digits(28, 28, 20, 20);
    for (std::size_t f = 0; f < d.frames.size(); ++f) {
        for (int y = digits.top(); y <= digits.bottom(); ++y) {
            for (int x = digits.left(); x <= digits.right(); ++x) {
                const QColor c = d.frames[f].pixelColor(x, y);
                ASSERT_EQ(c.alpha(), 255) << "frame " << f << " at " << x << "," << y;
                ASSERT_LT(c.lightness(), 80) << "frame " << f << " at " << x << "," << y;
                ASSERT_EQ(d.frames[f].pixel(x, y), d.frames[0].pixel(x, y)) << "frame " << f;
            }
        }
    }
}

// In a fanned hand only the left fifth of each card shows: the rank and suit must be there, in
// the suit's colour. Red suits are diamonds and hearts (suit index 0 and 2).
TEST(BuiltinPictures, CardIndexShowsInTheFannedStrip)
{
    struct Set
    {
        int id;
        int suit;
    };
    std::vector<Set> cards;
    for (int s = 0; s < 4; ++s)
        for (int r = 3; r <= 15; ++r)
            cards.push_back({16 * s + r, s});
    for (int s = 0; s < 4; ++s)
        for (int k = 1; k <= 13; ++k)
            cards.push_back({300 + 13 * s + k, s});
    for (const Set &card : cards) {
        SCOPED_TRACE(testing::Message() << "card " << card.id);
        const QImage img = Still(card.id);
        ASSERT_FALSE(img.isNull());
        const int stripWidth = img.width() / 5;
        int red = 0, dark = 0, inkRight = 0;
        for (int y = 0; y < img.height() * 2 / 5; ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() < 255)
                    continue;
                const bool isRed = c.red() > 150 && c.green() < 90 && c.blue() < 100;
                const bool isDark = c.lightness() < 70;
                if (x < stripWidth) {
                    red += isRed;
                    dark += isDark;
                } else if (x == stripWidth && (isRed || isDark)) {
                    ++inkRight; // ink crossing into the next card's cover
                }
            }
        }
        if (card.suit == 0 || card.suit == 2) {
            EXPECT_GT(red, 40);
            EXPECT_LT(dark, 5);
        } else {
            EXPECT_GT(dark, 40);
            EXPECT_LT(red, 5);
        }
        EXPECT_EQ(inkRight, 0);
    }
}

// A bubble window is shaped from the colour of its top left pixel; the phrase label sits at a
// fixed place inside it.
TEST(BuiltinPictures, BubbleWindowsFrameTheirPhrase)
{
    const struct
    {
        int id;
        QPoint label;
    } windows[] = {{427, {17, 12}}, {428, {38, 23}}, {429, {30, 41}}, {430, {18, 31}}};
    for (const auto &w : windows) {
        SCOPED_TRACE(testing::Message() << "picture " << w.id);
        const QImage img = Still(w.id);
        ASSERT_FALSE(img.isNull());
        const QRgb key = img.pixel(0, 0);
        EXPECT_EQ(qAlpha(key), 0);
        // The label's first line (120 x 16 pixels from its corner) lies on the bubble.
        for (int y = w.label.y(); y < w.label.y() + 16; ++y)
            for (int x = w.label.x(); x < w.label.x() + 120; ++x)
                ASSERT_NE(img.pixel(x, y), key) << "at " << x << "," << y;
    }
}

// ---- the generator -----------------------------------------------------------------------------

std::map<QString, QByteArray> RunGenerator(const QString &folder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(MORVASK_ARTGEN), {QStringLiteral(MORVASK_CJK_FONT), folder});
    EXPECT_TRUE(p.waitForFinished(240000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    std::map<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile f(QDir(folder).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files[name] = f.readAll();
    }
    return files;
}

TEST(ArtworkGenerator, GivesTheSameBytesOnEveryRunAndTheProgramHoldsThem)
{
    QTemporaryDir first, second;
    const auto a = RunGenerator(first.path());
    const auto b = RunGenerator(second.path());
    ASSERT_EQ(a.size(), 262u + 2); // the pictures, their resource list and the contact sheet
    ASSERT_TRUE(a.count(QStringLiteral("contact-sheet.png")));
    ASSERT_EQ(a.size(), b.size());
    for (const auto &[name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name.toStdString();
        EXPECT_TRUE(bytes == b.at(name)) << name.toStdString() << " differs between runs";
    }
    for (const auto &[id, size] : ExpectedInventory()) {
        const QString name = QStringLiteral("%1.gif").arg(id);
        ASSERT_TRUE(a.count(name)) << name.toStdString();
        EXPECT_TRUE(a.at(name) == ResourceBytes(id))
            << name.toStdString() << " differs from the built-in copy";
    }
}

TEST(ArtworkGenerator, FailsWithoutItsFont)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral(MORVASK_ARTGEN),
            {dir.filePath(QStringLiteral("missing.ttc")), dir.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
