// The speech bubbles on the offscreen platform: their shape, their fade tick by tick, one window
// per position reused for later phrases, unloaded with the minimise and the table window, and a
// picture of a bubble at each seat.
#include "table/controls/scale.h"
#include "table/display/speak_box.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"

#include "platform/window_link.h"
#include "wait.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLatin1String>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Every pixel of picture is in region exactly when its colour differs from key.
void ExpectRegionIsTheNonKeyPixels(const QImage &picture, const QRegion &region, QRgb key)
{
    int mismatches = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (region.contains(QPoint(x, y)) !=
                ((picture.pixel(x, y) & 0xFFFFFFu) != (key & 0xFFFFFFu)))
                ++mismatches;
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(QRect(QPoint(0, 0), picture.size()).contains(region.boundingRect()));
}

TEST(SpeakBoxRegion, CoversExactlyThePixelsUnlikeTheKeyUpToTheLastColumn)
{
    const QRgb key = qRgb(0, 128, 0);
    QImage picture(7, 4, QImage::Format_RGB32);
    picture.fill(key);
    const QRgb ink = qRgb(200, 10, 10);
    // Row 0: a run in the middle; row 1: two runs, the second up to the last column; row 2: the
    // whole row but the first pixel; row 3: the key colour alone.
    for (const QPoint p : {QPoint(2, 0), QPoint(3, 0), QPoint(1, 1), QPoint(5, 1), QPoint(6, 1)})
        picture.setPixel(p, ink);
    for (int x = 1; x < 7; ++x)
        picture.setPixel(x, 2, qRgb(1, 2, 3));
    std::int64_t trans = 0;
    const QRegion region = RegionOutsideColour(picture, trans);
    EXPECT_EQ(trans, std::int64_t(key & 0xFFFFFFu)); // taken from the top left pixel, handed back
    ExpectRegionIsTheNonKeyPixels(picture, region, key);
    EXPECT_TRUE(region.contains(QPoint(6, 1)));
    EXPECT_TRUE(region.contains(QPoint(6, 2)));

    // A colour given by the caller is used as it is.
    std::int64_t red = std::int64_t(ink & 0xFFFFFFu);
    ExpectRegionIsTheNonKeyPixels(picture, RegionOutsideColour(picture, red), ink);
    EXPECT_EQ(red, std::int64_t(ink & 0xFFFFFFu));

    std::int64_t none = 0;
    EXPECT_TRUE(RegionOutsideColour(QImage(), none).isEmpty());
}

TEST(SpeakBoxRegion, EachBubblePictureHasItsSizeAndItsShape)
{
    const QSize sizes[4] = {{174, 92}, {198, 92}, {208, 104}, {208, 104}};
    for (int seat = 0; seat < 4; ++seat) {
        const QImage picture = SpeakBoxPicture(seat);
        EXPECT_EQ(picture.size(), sizes[seat]) << seat;
        std::int64_t trans = 0;
        const QRegion region = RegionOutsideColour(picture, trans);
        ExpectRegionIsTheNonKeyPixels(picture, region, QRgb(trans));
        // A bubble, not a rectangle: the corners are cut away, most of the window is kept.
        EXPECT_FALSE(region.contains(QPoint(0, 0)));
        EXPECT_FALSE(region.contains(QPoint(picture.width() - 1, picture.height() - 1)));
        int kept = 0;
        for (const QRect &r : region)
            kept += r.width() * r.height();
        EXPECT_GT(kept, picture.width() * picture.height() / 2) << seat;
    }
}

class SpeakBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        table = std::make_unique<MainForm>();
        g_MainForm = table.get();
        table->setGeometry(40, 30, 1024, 768);
        table->show();
    }
    void TearDown() override
    {
        table.reset();
        g_MainForm = nullptr;
    }

    static int CountBubbles()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->windowTitle() == QLatin1String("speakbox") ? 1 : 0;
        return n;
    }

    std::unique_ptr<MainForm> table;
};

TEST_F(SpeakBoxTest, OneWindowPerSeatShapedTopmostAndWithoutFocus)
{
    for (int seat = 0; seat < 4; ++seat)
        ShowSpeakBox(seat);
    ASSERT_EQ(CountBubbles(), 4);
    // Parked just off the screen on the seat's side until a phrase brings it in.
    const QPoint parked[4] = {
        {-174, 30 + 570}, {-198, 30 + 200}, {40 + 410, -104}, {40 + 760, -104}};
    for (int seat = 0; seat < 4; ++seat) {
        SpeakBoxForm *box = FindSpeakBox(seat);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Tag(), QString::number(seat) + QStringLiteral("speak"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("speakbox"));
        EXPECT_EQ(box->pos(), parked[seat]) << seat;
        EXPECT_TRUE(box->isVisible());
        const Qt::WindowFlags flags = box->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_EQ(box->size(), box->Picture().size());
        std::int64_t trans = 0;
        EXPECT_EQ(box->mask(), RegionOutsideColour(box->Picture(), trans));
        EXPECT_EQ(box->labPhrase->text(), QStringLiteral("  "));
        // Not seen until the fade starts.
        EXPECT_EQ(box->Alpha(), 0);
    }
    // Asking again for a seat that has its window creates none.
    ShowSpeakBox(2);
    EXPECT_EQ(CountBubbles(), 4);
}

TEST_F(SpeakBoxTest, APhraseIsPlacedBySeatAndShownAsPlainText)
{
    const QPoint at[4] = {
        {40 + 100, 30 + 570}, {40 + 70, 30 + 200}, {40 + 410, 30 + 70}, {40 + 760, 30 + 200}};
    for (int seat = 0; seat < 4; ++seat) {
        SayInSpeakBox(seat, QStringLiteral("<b>快点</b>"));
        SpeakBoxForm *box = FindSpeakBox(seat);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->pos(), at[seat]) << seat;
        EXPECT_EQ(box->labPhrase->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->labPhrase->text(), QStringLiteral("<b>快点</b>"));
        EXPECT_TRUE(box->tmrFadeIn->isActive());
    }
    // A seat outside 0..3 leaves the window where it is.
    SpeakBoxForm *box = FindSpeakBox(1);
    box->showMe(7, QStringLiteral("x"), 210, 8, 4, 2000);
    EXPECT_EQ(box->pos(), at[1]);
}

// The phrases as the bubbles show them: the longest stock phrase and a chat line of 100
// characters, at each seat, in the window's font and in the packaged Chinese font (the bubble is
// the design's at every scale; the fonts are what decides the fit). The text, laid out with the
// metrics of the label's font and wrapped at the label's width, needs no more than the label's
// width and height; the label lies inside the bubble's shape, and so does every pixel of the text
// drawn. The stock phrase keeps the design's 10 points.
TEST_F(SpeakBoxTest, APhraseFitsItsLabelInsideItsBubble)
{
    const QString longestStock = QStringLiteral("快点吧，我等得花儿都谢了！");
    QString chatLine;
    while (chatLine.size() < 100)
        chatLine += QStringLiteral("今天的牌很好 we play on, ");
    chatLine.truncate(100);
    const QRgb fill = qRgb(255, 250, 222);
    const QRgb edge = qRgb(120, 78, 30);
    const QRgb key = qRgb(255, 0, 255);
    const QFont windowFont = QApplication::font();
    QFont packaged = windowFont;
    packaged.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
    for (const QFont &font : {windowFont, packaged}) {
        QApplication::setFont(font);
        for (int seat = 0; seat < 4; ++seat) {
            for (const QString &phrase : {longestStock, chatLine}) {
                SCOPED_TRACE(testing::Message()
                             << "seat " << seat << " in " << font.family().toStdString() << ": "
                             << phrase.toStdString());
                SayInSpeakBox(seat, phrase);
                SpeakBoxForm *box = FindSpeakBox(seat);
                ASSERT_NE(box, nullptr);
                box->tmrFadeIn->stop();
                const QLabel *label = box->labPhrase;
                const QRect area = label->contentsRect();
                const QRect needed =
                    QFontMetrics(label->font())
                        .boundingRect(QRect(0, 0, area.width(), 10000),
                                      int(label->alignment()) | Qt::TextWordWrap, phrase);
                EXPECT_LE(needed.width(), area.width()) << label->font().pointSizeF() << " pt";
                EXPECT_LE(needed.height(), area.height()) << label->font().pointSizeF() << " pt";
                const QRect body = SpeakBoxBody(seat);
                EXPECT_TRUE(body.contains(label->geometry())) << "the label lies in the body";
                EXPECT_TRUE((QRegion(label->geometry()) - box->mask()).isEmpty())
                    << "the label lies in the bubble's shape";
                const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
                int text = 0;
                int outside = 0;
                for (int y = 0; y < drawn.height(); ++y) {
                    for (int x = 0; x < drawn.width(); ++x) {
                        const QRgb c = drawn.pixel(x, y) & 0xFFFFFFu;
                        if (c == (fill & 0xFFFFFFu) || c == (edge & 0xFFFFFFu) ||
                            c == (key & 0xFFFFFFu))
                            continue;
                        ++text;
                        const bool inside = body.adjusted(1, 1, -1, -1).contains(x, y) &&
                                            box->mask().contains(QPoint(x, y));
                        outside += inside ? 0 : 1;
                    }
                }
                EXPECT_GT(text, 50) << "the phrase is drawn";
                EXPECT_EQ(outside, 0);
                if (phrase == longestStock) {
                    EXPECT_EQ(label->font().pointSizeF(), 10);
                }
                UnloadSpeakBox(box);
                peers::RunEventsFor(0);
            }
        }
    }
    QApplication::setFont(windowFont);
}

TEST_F(SpeakBoxTest, TheFadeRunsItsDesignedTicks)
{
    SayInSpeakBox(0, QStringLiteral("你好"));
    SpeakBoxForm *box = FindSpeakBox(0);
    ASSERT_NE(box, nullptr);
    box->tmrFadeIn->stop(); // the test drives the ticks
    // The design's timer ran at about 16 ms a tick, so the bubble lasts about 5.3 s.
    EXPECT_EQ(box->tmrFadeIn->interval(), 16);
    std::vector<int> alpha(330);
    for (int tick = 1; tick <= 329; ++tick) {
        box->tmrFadeIn_Timer();
        alpha[std::size_t(tick)] = box->Alpha();
    }
    for (int tick = 1; tick <= 26; ++tick)
        EXPECT_EQ(alpha[std::size_t(tick)], 8 * tick) << tick;
    EXPECT_EQ(alpha[27], 208);
    EXPECT_EQ(alpha[276], 208);
    EXPECT_EQ(alpha[277], 206);
    EXPECT_EQ(alpha[278], 202);
    EXPECT_EQ(alpha[328], 2);
    EXPECT_EQ(alpha[329], 2); // -2 is no alpha: the last one stays
    EXPECT_EQ(box->perc, -2);
    EXPECT_TRUE(box->labPhrase->text().isEmpty());
    EXPECT_EQ(box->x(), -2 * box->width());
    // Hidden as well: a window manager would keep a strip of it at the screen's edge.
    EXPECT_FALSE(box->isVisible());
    // The next phrase brings it back, in its place.
    SayInSpeakBox(0, QStringLiteral("再来"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_GE(box->x(), 0);
    box->tmrFadeIn->start();
    ASSERT_TRUE(box->tmrFadeIn->isActive());
}

TEST_F(SpeakBoxTest, TheFadeEndsOnItsOwnClock)
{
    SayInSpeakBox(3, QStringLiteral("再见"));
    SpeakBoxForm *box = FindSpeakBox(3);
    ASSERT_NE(box, nullptr);
    // About 5.3 s at 16 ms a tick; the bound only says the clock runs and stops by itself.
    EXPECT_TRUE(peers::WaitUntil([&] { return !box->tmrFadeIn->isActive(); }, 60000));
    EXPECT_EQ(box->x(), -2 * box->width());
    EXPECT_EQ(box->Alpha(), 2);
}

TEST_F(SpeakBoxTest, ASecondPhraseOfTheSeatReusesItsWindowAndRestartsTheFade)
{
    SayInSpeakBox(1, QStringLiteral("一"));
    QPointer<SpeakBoxForm> first = FindSpeakBox(1);
    ASSERT_TRUE(first);
    first->tmrFadeIn->stop();
    for (int i = 0; i < 300; ++i)
        first->tmrFadeIn_Timer(); // well into the fade-out
    ASSERT_LT(first->perc, 210);
    SayInSpeakBox(1, QStringLiteral("二"));
    EXPECT_EQ(FindSpeakBox(1), first.data());
    EXPECT_EQ(CountBubbles(), 1);
    EXPECT_EQ(first->level, 0);
    EXPECT_EQ(first->perc, 210);
    EXPECT_EQ(first->labPhrase->text(), QStringLiteral("二"));
    first->tmrFadeIn_Timer();
    EXPECT_EQ(first->Alpha(), 8);
}

TEST_F(SpeakBoxTest, MinimisingUnloadsThemAndTheNextPhraseCreatesOneAnew)
{
    for (int seat = 0; seat < 4; ++seat)
        SayInSpeakBox(seat, QStringLiteral("好"));
    QPointer<SpeakBoxForm> old = FindSpeakBox(2);
    table->DefaultWndProc(
        {platform::FrameKind::Send, platform::kWmSysCommand, platform::kScMinimize, 0});
    ASSERT_TRUE(peers::WaitUntil([&] { return CountBubbles() == 0; }, 5000));
    EXPECT_TRUE(old.isNull());
    // While minimised, a phrase brings no bubble.
    SayInSpeakBox(2, QStringLiteral("看不见"));
    EXPECT_EQ(CountBubbles(), 0);
    table->showNormal();
    SayInSpeakBox(2, QStringLiteral("又来了"));
    ASSERT_NE(FindSpeakBox(2), nullptr);
    EXPECT_EQ(FindSpeakBox(2)->labPhrase->text(), QStringLiteral("又来了"));
    EXPECT_EQ(CountBubbles(), 1);
}

// The table reset unloads the bubbles, but they are deleted only back in the event loop; a phrase
// said before then, by a later block of the same tick, must not go down with the old window.
TEST_F(SpeakBoxTest, APhraseSaidWhileItsBubbleIsBeingUnloadedGetsAWindowOfItsOwn)
{
    SayInSpeakBox(1, QStringLiteral("一"));
    QPointer<SpeakBoxForm> old = FindSpeakBox(1);
    ASSERT_TRUE(old);
    ResetTable();
    EXPECT_EQ(FindSpeakBox(1), nullptr);
    SayInSpeakBox(1, QStringLiteral("二"));
    QPointer<SpeakBoxForm> fresh = FindSpeakBox(1);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.data(), old.data());
    ASSERT_TRUE(peers::WaitUntil([&] { return old.isNull(); }, 5000));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(FindSpeakBox(1), fresh.data());
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_EQ(fresh->labPhrase->text(), QStringLiteral("二"));
    EXPECT_TRUE(fresh->tmrFadeIn->isActive());
    EXPECT_EQ(CountBubbles(), 1);
}

TEST_F(SpeakBoxTest, TheyGoWithTheTableWindow)
{
    SayInSpeakBox(0, QStringLiteral("好"));
    QPointer<SpeakBoxForm> box = FindSpeakBox(0);
    ASSERT_TRUE(box);
    table.reset();
    g_MainForm = nullptr;
    EXPECT_TRUE(box.isNull());
    // Without the table window nothing is created.
    ShowSpeakBox(0);
    EXPECT_EQ(CountBubbles(), 0);
}

// The table window with the bubble of every seat painted where the screen shows it, saved for a
// look (speak_boxes.png in the test's folder).
TEST_F(SpeakBoxTest, PictureOfABubbleAtEachSeat)
{
    const QStringList phrases = {
        QStringLiteral("大家好，很高兴见到各位！"), QStringLiteral("快点吧，我等到花儿也谢了"),
        QStringLiteral("你的牌打得太好了"), QStringLiteral("不要走，决战到天亮")};
    for (int seat = 0; seat < 4; ++seat) {
        SayInSpeakBox(seat, phrases[seat]);
        FindSpeakBox(seat)->tmrFadeIn->stop();
    }
    QImage shot = table->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&shot);
    for (int seat = 0; seat < 4; ++seat) {
        SpeakBoxForm *box = FindSpeakBox(seat);
        painter.setClipRegion(box->mask().translated(box->pos() - table->pos()));
        painter.drawPixmap(box->pos() - table->pos(), box->grab());
    }
    painter.end();
    const QString path = QDir::current().filePath(QStringLiteral("speak_boxes.png"));
    ASSERT_TRUE(shot.save(path));
    // The key colour of the pictures never reaches the screen.
    for (int seat = 0; seat < 4; ++seat) {
        SpeakBoxForm *box = FindSpeakBox(seat);
        const QPoint corner = box->pos() - table->pos();
        EXPECT_NE(shot.pixel(corner) & 0xFFFFFFu, 0xFF00FFu) << seat;
    }
}

} // namespace
