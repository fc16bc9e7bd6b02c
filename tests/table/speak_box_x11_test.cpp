// The speech bubbles on a real X server (Xvfb): cut to their shape on the screen, marked to stay
// above other windows, and shown without taking the focus from the table window's chat box.
#include "table/display/speak_box.h"
#include "table/main_form.h"

#include "wait.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString XProp(const QWidget *w)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId())});
    if (!xprop.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

class SpeakBoxX11 : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        table = std::make_unique<MainForm>();
        g_MainForm = table.get();
        table->setGeometry(0, 0, 1024, 768);
        table->Chat->setGeometry(300, 700, 300, 24);
        table->Chat->show();
        table->show();
        table->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(table.get()));
        table->Chat->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_TRUE(peers::WaitUntil([&] { return table->Chat->hasFocus(); }, 5000));
    }
    void TearDown() override
    {
        table.reset();
        g_MainForm = nullptr;
    }

    std::unique_ptr<MainForm> table;
};

TEST_F(SpeakBoxX11, BubblesAreShapedOnTopAndLeaveTheFocusAlone)
{
    const QStringList phrases = {
        QStringLiteral("大家好"), QStringLiteral("快点吧，我等到花儿也谢了"),
        QStringLiteral("你的牌打得太好了"), QStringLiteral("不要走，决战到天亮")};
    for (int seat = 0; seat < 4; ++seat) {
        SayInSpeakBox(seat, phrases[seat]);
        SpeakBoxForm *box = FindSpeakBox(seat);
        ASSERT_NE(box, nullptr);
        box->tmrFadeIn->stop();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    }
    peers::RunEventsFor(300);

    // The table window keeps the focus and its chat box the keyboard.
    EXPECT_EQ(QApplication::activeWindow(), table.get());
    EXPECT_TRUE(table->Chat->hasFocus());

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    const QImage under = table->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString shot = QDir::current().filePath(QStringLiteral("speak_boxes_x11.png"));
    ASSERT_TRUE(screen.save(shot));
    for (int seat = 0; seat < 4; ++seat) {
        SpeakBoxForm *box = FindSpeakBox(seat);
        const QPoint origin = box->pos();
        // Outside the bubble's shape the table shows through; inside, the bubble is on top.
        EXPECT_EQ(screen.pixel(origin) & 0xFFFFFFu, under.pixel(origin) & 0xFFFFFFu) << seat;
        const QPoint inside = origin + box->mask().boundingRect().center();
        ASSERT_TRUE(box->mask().contains(inside - origin)) << seat;
        const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(screen.pixel(inside) & 0xFFFFFFu, drawn.pixel(inside - origin) & 0xFFFFFFu)
            << seat;
        EXPECT_NE(drawn.pixel(inside - origin) & 0xFFFFFFu, under.pixel(inside) & 0xFFFFFFu)
            << seat;
        // What a window manager reads: keep above, never take the input focus.
        const QString props = XProp(box);
        EXPECT_TRUE(props.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << props.toStdString();
        EXPECT_TRUE(props.contains(QStringLiteral("accepts input or input focus: False")))
            << props.toStdString();
        EXPECT_TRUE(props.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY"))) << seat;
    }
}

} // namespace
