// The table window's form timers and web panes on the offscreen platform: what each timer does
// when it fires, that arming a timer again restarts it, that the clock keeps playing under
// other controls, and the panes' show, hide and context menu.
#include "chrome_test_support.h"

#include "anigif/uc_ani_gif.h"
#include "platform/sound_device.h"
#include "platform/web_pane.h"
#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/display/last_trick_view.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/table_state.h"

#include "wait.h"

#include <QApplication>
#include <QByteArray>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <set>

#include <gtest/gtest.h>

namespace {

class WindowTimersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
        form = std::make_unique<MainForm>();
        g_MainForm = form.get();
        form->setGeometry(0, 0, 1024, 768);
        // The window's own card pictures and flying card, placed as the play-area layout does.
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < 17; ++i)
                form->CardPicture(p, i)->hide();
        flying = form->imgCardMove;
        flying->setGeometry(468, 310, 90, 120);
        g_bAlarmGif = false;
        g_bMoveLeft = g_bMoveRight = g_bMoveUp = g_bMoveDown = false;
        g_TrickNow = {};
        g_TrickPrev = {};
        g_bLastTrickOK = false;
        g_vAdError = false;
        g_bChatAllowed = true;
    }
    void TearDown() override
    {
        form.reset();
        SetSoundDeviceFactory(nullptr);
        g_TrickNow = {};
        g_TrickPrev = {};
        g_bLastTrickOK = true;
        g_vAdError = false;
    }

    bool Shown(int p, int i) { return form->CardPicture(p, i)->isVisible(); }

    std::unique_ptr<MainForm> form;
    ImageControl *flying = nullptr;
};

TEST_F(WindowTimersTest, ClockLoadOnceForTwoArmsThenAlarmThenClock)
{
    form->show();
    form->ucTimeFrame->setGeometry(480, 400, 62, 58);
    form->ucAlarm->setGeometry(250, 550, 42, 47);
    form->Number->show();

    // Armed twice before it fires: one load.
    form->trmForUc->start();
    form->trmForUc->start();
    ASSERT_TRUE(peers::WaitUntil([&] { return !form->trmForUc->isActive(); }, 2000));
    EXPECT_TRUE(form->ucTimeFrame->isVisible());
    EXPECT_EQ(form->ucTimeFrame->FrameCount(), 8); // the clock: 8 frames
    EXPECT_EQ(form->ucTimeFrame->ActualWidth(), 62);
    EXPECT_FALSE(form->ucAlarm->isVisible());
    // The seconds stand on the clock.
    const QObjectList &order = form->Pic1->children();
    EXPECT_GT(order.indexOf(form->Number), order.indexOf(form->ucTimeFrame));

    g_bAlarmGif = true;
    form->trmForUc->start();
    ASSERT_TRUE(peers::WaitUntil([&] { return form->ucAlarm->isVisible(); }, 2000));
    EXPECT_EQ(form->ucAlarm->ActualWidth(), 42);
    EXPECT_FALSE(g_bAlarmGif);
    EXPECT_FALSE(form->trmForUc->isActive());

    // The flag was cleared: the next arm loads the clock again.
    form->ucTimeFrame->hide();
    form->trmForUc->start();
    EXPECT_TRUE(peers::WaitUntil([&] { return form->ucTimeFrame->isVisible(); }, 2000));
}

TEST_F(WindowTimersTest, ArmingAgainRestartsTheInterval)
{
    // Timerformer (2000 ms) armed, then armed again 1000 ms later: it fires about 2000 ms after
    // the second arm, not the first. The tolerances only tell a restart from no restart.
    g_bLastTrickOK = false;
    form->Timerformer->start();
    QElapsedTimer clock;
    clock.start();
    peers::WaitUntil([] { return false; }, 1000);
    form->Timerformer->start();
    const qint64 rearmed = clock.elapsed();
    ASSERT_TRUE(peers::WaitUntil([] { return g_bLastTrickOK; }, 6000));
    const qint64 fired = clock.elapsed();
    EXPECT_GE(fired - rearmed, 1500);
    EXPECT_GE(fired, 2500);
    EXPECT_FALSE(form->Timerformer->isActive()); // one-shot
}

TEST_F(WindowTimersTest, ClockKeepsPlayingUnderOtherControls)
{
    form->show();
    form->ucTimeFrame->setGeometry(480, 400, 62, 58);
    form->trmForUc->start();
    ASSERT_TRUE(peers::WaitUntil([&] { return form->ucTimeFrame->isVisible(); }, 2000));
    // A bubble and a card shown over the clock: it is covered, not hidden, and plays on.
    for (QWidget *over :
         std::initializer_list<QWidget *>{form->Speak[0], form->CardPicture(0, 3)}) {
        over->setGeometry(470, 390, 90, 120);
        over->show();
        over->raise();
    }
    std::set<int> frames;
    EXPECT_TRUE(peers::WaitUntil(
        [&] {
            frames.insert(form->ucTimeFrame->CurrentFrameForTesting());
            return frames.size() >= 3;
        },
        5000));
}

TEST_F(WindowTimersTest, FlyingCardMovesBy75PerTickInEachDirectionSet)
{
    struct Case
    {
        bool up, down, left, right;
        QPoint to;
    };
    for (const Case c : {Case{true, false, false, false, {468, 235}},
                         {false, true, false, false, {468, 385}},
                         {false, false, true, false, {393, 310}},
                         {false, false, false, true, {543, 310}},
                         {true, false, true, false, {393, 235}}}) {
        flying->move(468, 310);
        g_bMoveUp = c.up;
        g_bMoveDown = c.down;
        g_bMoveLeft = c.left;
        g_bMoveRight = c.right;
        form->trmMovePai_Timer();
        EXPECT_EQ(flying->pos(), c.to);
    }
    // Enabled, it keeps moving inside a wait that runs the message loop (as the deal waits).
    flying->move(468, 310);
    g_bMoveUp = g_bMoveDown = g_bMoveRight = false;
    g_bMoveLeft = true;
    form->trmMovePai->start();
    EXPECT_TRUE(peers::WaitUntil([&] { return flying->x() <= 160; }, 3000));
    form->trmMovePai->stop();
    EXPECT_EQ((468 - flying->x()) % 75, 0);
}

TEST_F(WindowTimersTest, LastTrickViewEndsWithTheTableItFound)
{
    form->show();
    // Position 2: a previous play of 5 cards (pictures 0..4) and a current trick of 3 (5..7),
    // of which 7 had already left the table; position 1 passed: its trick left the table.
    g_TrickPrev[2] = {0, 1, 2, 3, 4};
    g_TrickPrev[2][17] = 5;
    g_TrickNow[2] = {5, 6, 7};
    g_TrickNow[2][17] = 3;
    g_TrickNow[1] = {4};
    g_TrickNow[1][17] = 1;
    for (int i = 5; i < 7; ++i)
        form->CardPicture(2, i)->show();
    ShowLastTrickView(*form);
    EXPECT_TRUE(form->Timerformer->isActive());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Shown(2, i)) << i;
    for (int i = 5; i < 8; ++i)
        EXPECT_FALSE(Shown(2, i)) << i;

    form->Timerformer_Timer();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Shown(2, i)) << i;
    EXPECT_TRUE(Shown(2, 5));
    EXPECT_TRUE(Shown(2, 6));
    EXPECT_FALSE(Shown(2, 7));
    EXPECT_FALSE(Shown(1, 4));
    EXPECT_TRUE(g_bLastTrickOK);
    EXPECT_FALSE(form->Timerformer->isActive());
    const QObjectList &order = form->Pic1->children();
    EXPECT_EQ(order.last(), form->CardPicture(2, 6)); // brought to the front
}

TEST_F(WindowTimersTest, LastTrickViewSkipsEntriesOutOfRange)
{
    form->show();
    g_TrickPrev[1] = {3, -1, 40, 16};
    g_TrickPrev[1][17] = 4;
    g_TrickNow[1] = {17, 2};
    g_TrickNow[1][17] = 2;
    g_TrickNow[3][17] = 300; // a count past the table
    g_TrickNow[3][0] = 9;
    g_TrickPrev[0][17] = -5;
    form->CardPicture(1, 2)->show();
    form->CardPicture(3, 9)->show();
    ShowLastTrickView(*form);
    EXPECT_TRUE(Shown(1, 3));
    EXPECT_TRUE(Shown(1, 16));
    EXPECT_FALSE(Shown(1, 2));
    EXPECT_FALSE(Shown(3, 9));
    form->Timerformer_Timer();
    EXPECT_FALSE(Shown(1, 3));
    EXPECT_FALSE(Shown(1, 16));
    EXPECT_TRUE(Shown(1, 2));
    EXPECT_TRUE(Shown(3, 9)); // the entries that exist are still used
    EXPECT_TRUE(g_bLastTrickOK);
    EXPECT_EQ(form->CardPicture(1, 17), nullptr);
    EXPECT_EQ(form->CardPicture(4, 0), nullptr);
}

TEST_F(WindowTimersTest, ChatTimerAllowsTheNextLine)
{
    g_bChatAllowed = false;
    form->TimerChat->start();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(peers::WaitUntil([] { return g_bChatAllowed; }, 4000));
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_FALSE(form->TimerChat->isActive());
}

// --- Web panes, against a loopback HTTP server ---

class PageServer
{
public:
    PageServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                    const bool missing = s->readAll().startsWith("GET /missing");
                    const QByteArray page = "<p>operator page</p>";
                    s->write(missing ? QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: "
                                                  "0\r\nConnection: close\r\n\r\n")
                                     : "HTTP/1.1 200 OK\r\nContent-Type: text/html; "
                                       "charset=utf-8\r\nContent-Length: " +
                                           QByteArray::number(page.size()) +
                                           "\r\nConnection: close\r\n\r\n" + page);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString Url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path);
    }

private:
    QTcpServer server_;
};

TEST_F(WindowTimersTest, FirstPaneShowsOverBirdAndStaysHiddenAfterAFailure)
{
    form->show();
    form->Bird->setGeometry(936, 680, 82, 80);
    PageServer pages;
    form->WebBrowser1->Navigate(pages.Url("page"));
    ASSERT_TRUE(peers::WaitUntil([&] { return form->WebBrowser1->isVisible(); }, 5000));
    EXPECT_EQ(form->WebBrowser1->pos(), QPoint(938, 682));
    EXPECT_EQ(form->Pic1->children().last(), form->WebBrowser1);

    form->WebBrowser1->Navigate(pages.Url("missing"));
    ASSERT_TRUE(peers::WaitUntil([] { return g_vAdError; }, 5000));
    EXPECT_FALSE(form->WebBrowser1->isVisible());
    // A later load that succeeds leaves it hidden.
    form->WebBrowser1->Navigate(pages.Url("page"));
    form->WebBrowser1->show(); // as the login reply shows it
    EXPECT_TRUE(peers::WaitUntil([&] { return !form->WebBrowser1->isVisible(); }, 5000));
    EXPECT_TRUE(form->WebBrowser1->toPlainText().contains(QStringLiteral("operator page")));
}

TEST_F(WindowTimersTest, SecondPaneHidesOnAFailure)
{
    form->show();
    form->WebBrowser2->show();
    form->WebBrowser2->Navigate(QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(form->WebBrowser2->isVisible());
    EXPECT_FALSE(g_vAdError); // the first pane's flag is its own
}

TEST_F(WindowTimersTest, FirstPanesPageHasNoContextMenuTheSecondKeepsIt)
{
    form->show();
    PageServer pages;
    auto menuShown = [&](platform::WebPane *pane) {
        // A menu that opens is closed at once by the check.
        bool shown = false;
        QTimer::singleShot(200, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = true;
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                pane->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(pane->viewport(), &event);
        peers::WaitUntil([] { return false; }, 300);
        return shown;
    };
    for (platform::WebPane *pane : {form->WebBrowser1, form->WebBrowser2}) {
        pane->setGeometry(10, 10, 200, 100);
        pane->show();
        bool loaded = false;
        QObject::connect(pane, &platform::WebPane::DocumentComplete, [&] { loaded = true; });
        pane->Navigate(pages.Url("page"));
        ASSERT_TRUE(peers::WaitUntil([&] { return loaded; }, 5000));
        pane->show();
    }
    EXPECT_FALSE(form->M_Dom_oncontextmenu());
    EXPECT_FALSE(menuShown(form->WebBrowser1));
    EXPECT_TRUE(menuShown(form->WebBrowser2));
}

} // namespace
