/*
 * Tests LoadGifResource, which puts a GIF resource into a label: a load that works shows the first
 * frame at its own size and returns 1, and one that fails returns 0 and leaves the label's picture
 * as it was. The fixture gives the label a marker picture first and keeps a copy, so Unchanged can
 * tell whether a failed load touched it. The trace test checks that each shown picture is traced
 * with the label's object name and the resource id.
 */
#include "table/controls/picture_loader.h"

#include "trace_capture.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Test pictures built into this test by ImageMagick under ids no real picture uses:
// 901 a 92 x 122 red face, 902 a 72 x 95 animation of a blue and then a yellow frame, 903 bytes
// that are no GIF.
constexpr int kRed = 901;
constexpr int kTwoFrames = 902;
constexpr int kNoGif = 903;

// A 3 x 3 green picture that matches none of the test resources, so any replacement of the label's
// pixmap shows up in Unchanged.
QPixmap Marker()
{
    QPixmap p(3, 3);
    p.fill(Qt::green);
    return p;
}

class PictureLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        label.setObjectName("cardImage0");
        label.setPixmap(Marker());
        // The marker is kept as an image so that Unchanged compares pixels.
        before = label.pixmap().toImage();
    }
    bool Unchanged() const { return label.pixmap().toImage() == before; }

    QLabel label;
    QImage before;
};

TEST_F(PictureLoaderTest, LoadsTheFirstFrameAtItsSize)
{
    ASSERT_EQ(LoadGifResource(kRed, "GIF", &label), 1);
    QImage image = label.pixmap().toImage();
    EXPECT_EQ(image.size(), QSize(92, 122));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(91, 121), QColor(Qt::red));

    // The second load replaces a picture that is already shown, with the type in lower case; a
    // blue centre pixel shows that the first frame is the one used.
    ASSERT_EQ(LoadGifResource(kTwoFrames, "gif", &label), 1);
    image = label.pixmap().toImage();
    EXPECT_EQ(image.size(), QSize(72, 95));
    EXPECT_EQ(image.pixelColor(36, 47), QColor(Qt::blue));
}

TEST_F(PictureLoaderTest, FailuresReturnZeroAndKeepThePicture)
{
    struct Case
    {
        int id;
        const char *type;
        const char *why;
    };
    const Case cases[] = {
        {899, "GIF", "no such picture"},        {0, "GIF", "id 0, an empty table element"},
        {-901, "GIF", "negative id"},           {kNoGif, "GIF", "resource that is no GIF"},
        {kRed, "PNG", "another resource type"}, {kRed, "", "no resource type"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LoadGifResource(c.id, c.type, &label), 0);
        EXPECT_TRUE(Unchanged());
    }
    // With no label even a valid resource gives 0.
    EXPECT_EQ(LoadGifResource(kRed, "GIF", nullptr), 0);
}

TEST(PictureLoaderTrace, EachLoadIsTraced)
{
    const QStringList lines = testing_support::TraceOf([] {
        QLabel card;
        card.setObjectName("cardImage0");
        LoadGifResource(kRed, "GIF", &card);
        LoadGifResource(899, "GIF", &card); // not loaded: not shown, not traced
        QLabel avatar;
        avatar.setObjectName("Tou(2)");
        LoadGifResource(kTwoFrames, "GIF", &avatar);
    });
    // Each trace line holds a tag, the label's object name and the id, separated by tabs; the
    // failed load of 899 leaves no line.
    EXPECT_EQ(lines, QStringList({"picture\tcardImage0\t901", "picture\tTou(2)\t902"}));
}

} // namespace
