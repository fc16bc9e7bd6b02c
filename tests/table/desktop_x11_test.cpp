// The table window on a player's desktop: a private Xvfb screen of 1024x768 with a window manager
// (openbox), shared by every case, real clicks and keys from xdotool, and the screen as the
// player sees it. Skipped where Xvfb, openbox or xdotool is missing.
#include "desktop_x11_main.h"
#include "laid_out_table.h"

#include "rules/cards.h"
#include "rules/play_recognition.h"
#include "state/data.h"
#include "table/dialogs/chu_pai_form.h"
#include "table/dialogs/exit_form.h"
#include "table/dialogs/form_ref.h"
#include "table/dialogs/huifu_form.h"
#include "table/dialogs/other_exit_form.h"
#include "table/dialogs/select_form.h"
#include "table/dialogs/talk_form.h"
#include "table/display/speak_box.h"
#include "table/main_form.h"
#include "table/score/score_form.h"

#include "wait.h"
#include "x11_session.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace table_test;

QImage Screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The share of the window's pixels inside its shape that the screen shows as the window draws
// them: 1 when nothing covers it.
double ShownShare(QWidget *window)
{
    const QImage screen = Screen();
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect shape = window->mask().isEmpty() ? window->rect() : window->mask().boundingRect();
    int inside = 0;
    int same = 0;
    for (int y = shape.top(); y <= shape.bottom(); y += 2) {
        for (int x = shape.left(); x <= shape.right(); x += 2) {
            if (!window->mask().isEmpty() && !window->mask().contains(QPoint(x, y)))
                continue;
            const QPoint at = window->mapToGlobal(QPoint(x, y));
            if (!screen.rect().contains(at))
                continue;
            ++inside;
            same += (screen.pixel(at) & 0xFFFFFFu) == (drawn.pixel(x, y) & 0xFFFFFFu);
        }
    }
    return inside ? double(same) / inside : 0.0;
}

// Counts the mouse presses that reach a window, enabled or not.
class PressCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

class DesktopX11 : public testing::Test
{
protected:
    void SetUp() override
    {
        x11 = DesktopSession();
        if (!x11)
            GTEST_SKIP() << NoDesktopSession();
        form = LaidOutTable(PlayerScreens()[1]); // the 1024x768 screen, borderless
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        Settle();
    }
    void TearDown() override
    {
        if (form) {
            form->frmSelect.Unload();
            form.reset();
        }
        peers::RunEventsFor(100);
    }

    // Lets the window manager and the client's queue catch up.
    static void Settle() { peers::RunEventsFor(300); }

    bool Click(QPoint global, int button = 1) const { return x11->Click(global, button); }

    // A bare spot of the table's bottom bar that window does not cover (a click on the table
    // surface hides the chat history and the phrase window, as it should).
    QPoint BareBarBeside(const QWidget *window) const
    {
        const QRect bar = form->imgDilan->geometry();
        for (int y = bar.top() + 4; y < bar.bottom(); y += 6) {
            for (int x = bar.left() + 4; x < bar.right(); x += 6) {
                const QPoint global = form->mapToGlobal(QPoint(x, y));
                if (form->childAt(x, y) == form->imgDilan &&
                    !window->frameGeometry().adjusted(-4, -4, 4, 4).contains(global))
                    return global;
            }
        }
        return {};
    }

    app_test::X11Session *x11 = nullptr;
    std::unique_ptr<MainForm> form;
};

// Every window the table shows over itself stays in front of it when the player clicks the
// table, and the reading chooser stays usable while the table is disabled.
TEST_F(DesktopX11, DialogsStayAboveTheTableWhateverIsClicked)
{
    struct DialogCase
    {
        std::string name;
        std::function<QWidget *(MainForm &)> open;
    };
    const std::vector<DialogCase> cases = {
        {"reading chooser",
         [](MainForm &f) -> QWidget * {
             // A pair of 8 with a wild card, or of the wild card's own rank.
             g_nPlayInfoCount = 2;
             g_PlayInfo[0] = {};
             g_PlayInfo[1] = {};
             for (std::size_t i = 0; i < 2; ++i) {
                 g_PlayInfo[0][std::size_t(kReadingCards) + i] = 8;
                 g_PlayInfo[1][std::size_t(kReadingCards) + i] = 14;
             }
             SelectForm *chooser = f.frmSelect.Load();
             chooser->ShowReadings(2);
             f.setEnabled(false); // as the play operation leaves the table
             chooser->show();
             chooser->raise();
             return chooser;
         }},
        {"illegal-play notice",
         [](MainForm &f) -> QWidget * {
             f.ChuPai.Load();
             f.ChuPai->show();
             return f.ChuPai.IfLoaded();
         }},
        {"exit confirmation (Esc)",
         [](MainForm &f) -> QWidget * {
             f.ToggleExitDialog(false);
             return f.frmExit.IfLoaded();
         }},
        {"exit confirmation (button)",
         [](MainForm &f) -> QWidget * {
             f.ToggleExitDialog(true);
             return f.frmExit.IfLoaded();
         }},
        {"table-end notice",
         [](MainForm &f) -> QWidget * {
             f.frmOtherExit->ShowNotice(QStringLiteral("本桌游戏已经结束"));
             return f.frmOtherExit.IfLoaded();
         }},
        {"chat history",
         [](MainForm &f) -> QWidget * {
             f.Lbchat_Click();
             return f.Talk.IfLoaded();
         }},
        {"stock phrases",
         [](MainForm &f) -> QWidget * {
             f.imgword1_Click();
             return f.huifu.IfLoaded();
         }},
        {"bubble",
         [](MainForm & /*f*/) -> QWidget * {
             SayInSpeakBox(2, QStringLiteral("大家好"));
             SpeakBoxForm *box = FindSpeakBox(2);
             if (box) {
                 box->tmrFadeIn->stop();
                 SetWindowAlpha(box, 255);
             }
             return box;
         }},
    };
    PressCounter presses;
    form->windowHandle()->installEventFilter(&presses);
    for (const DialogCase &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> dialog = c.open(*form);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
        Settle();
        EXPECT_GT(ShownShare(dialog), 0.95) << "shown in front of the table";
        // The player clicks the table beside it (a disabled window too takes the click). The
        // window manager has raised the table before the table gets the press.
        const QPoint bare = BareBarBeside(dialog);
        ASSERT_FALSE(bare.isNull());
        const int pressed = presses.count;
        ASSERT_TRUE(Click(bare));
        ASSERT_TRUE(peers::WaitUntil([&] { return presses.count > pressed; }, 5000));
        peers::RunEventsFor(150);
        EXPECT_GT(ShownShare(dialog), 0.95) << "still in front of the table";
        if (c.name == "reading chooser")
            x11->Screenshot(QStringLiteral("chooser_after_table_clicks"));
        if (c.name == "reading chooser") {
            // Not disabled with the table: its row takes a real click.
            auto *chooser = static_cast<SelectForm *>(dialog.data());
            EXPECT_TRUE(chooser->isEnabled());
            QSignalSpy clicked(chooser, &SelectForm::ReadingClicked);
            ImageControl *row = chooser->lbSelect[1];
            ASSERT_TRUE(Click(row->mapToGlobal(row->rect().center())));
            EXPECT_TRUE(peers::WaitUntil([&] { return clicked.count() == 1; }, 5000));
            if (clicked.count() == 1) {
                EXPECT_EQ(clicked.front().front().toInt(), 1);
            }
            form->frmSelect.Unload();
            form->setEnabled(true);
        } else if (auto *box = qobject_cast<SpeakBoxForm *>(dialog.data())) {
            UnloadSpeakBox(box);
        } else {
            dialog->hide();
        }
        Settle();
    }
}

// Esc on the exit confirmation, when it has the focus, closes it again, as on the table.
TEST_F(DesktopX11, EscOnTheExitConfirmationClosesIt)
{
    ASSERT_TRUE(Click(form->mapToGlobal(QPoint(300, 330))));
    ASSERT_TRUE(peers::WaitUntil([&] { return form->isActiveWindow(); }, 5000));
    ASSERT_TRUE(x11->Key("Escape"));
    ASSERT_TRUE(peers::WaitUntil(
        [&] { return form->frmExit.IsLoaded() && form->frmExit->isVisible(); }, 5000));
    ExitForm *exit = form->frmExit.IfLoaded();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(exit));
    ASSERT_TRUE(Click(exit->mapToGlobal(QPoint(exit->width() / 2, 12))));
    ASSERT_TRUE(peers::WaitUntil([&] { return exit->isActiveWindow(); }, 5000));
    ASSERT_TRUE(x11->Key("Escape"));
    EXPECT_TRUE(peers::WaitUntil([&] { return !exit->isVisible(); }, 5000));
}

// A click on the score board's background, press and release at once as a touchpad's tap or
// xdotool gives them, leaves the board where it is; a drag moves it and ends with the release.
TEST_F(DesktopX11, AQuickClickOnTheScoreBoardLeavesItInPlace)
{
    ScoreForm *board = form->Score.Load();
    board->show();
    board->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board));
    Settle();
    QPoint background(-1, -1);
    for (int y = 4; y < board->height() && background.x() < 0; y += 4)
        for (int x = 4; x < board->width() && background.x() < 0; x += 4)
            if (!board->childAt(x, y))
                background = QPoint(x, y);
    ASSERT_GE(background.x(), 0);
    const QPoint before = board->pos();
    const QPoint press = board->mapToGlobal(background);

    ASSERT_TRUE(Click(press));
    Settle();
    ASSERT_TRUE(x11->MoveTo(press + QPoint(150, 90)));
    Settle();
    ASSERT_TRUE(x11->MoveTo(press + QPoint(180, 120)));
    Settle();
    EXPECT_EQ(board->pos(), before) << "the board follows the pointer after a click";
    EXPECT_EQ(x11->Origin(board->winId()), before);

    // A drag: press, moves with the button held, release; then the pointer moves on alone.
    ASSERT_TRUE(x11->MoveTo(press));
    Settle();
    ASSERT_TRUE(x11->Run({"mousedown", "1"}));
    Settle();
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(x11->MoveTo(press + QPoint(20 * step, 10 * step)));
        peers::RunEventsFor(150);
    }
    ASSERT_TRUE(x11->Run({"mouseup", "1"}));
    Settle();
    const QPoint dragged = board->pos();
    EXPECT_NE(dragged, before);
    ASSERT_TRUE(x11->MoveTo(press + QPoint(-60, 40)));
    Settle();
    EXPECT_EQ(board->pos(), dragged) << "the drag ended with the release";
    x11->Screenshot(QStringLiteral("score_board_dragged"));
}

// A bubble that has faded out leaves the screen altogether: no strip of it stays at the edge.
TEST_F(DesktopX11, AFadedBubbleLeavesTheScreen)
{
    SayInSpeakBox(0, QStringLiteral("大家好"));
    QPointer<SpeakBoxForm> box = FindSpeakBox(0);
    ASSERT_TRUE(box);
    box->tmrFadeIn->stop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.data()));
    const int top = box->y();
    const int height = box->height();
    for (int tick = 0; tick < 329; ++tick)
        box->tmrFadeIn_Timer();
    ASSERT_EQ(box->x(), -2 * box->width());
    Settle();
    x11->Screenshot(QStringLiteral("bubble_faded"));
    // The screen's left edge along the bubble's rows shows the table, as the table draws it.
    const QImage screen = Screen();
    const QImage table = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < 30; ++x)
            differing += (screen.pixel(x, y) & 0xFFFFFFu) != (table.pixel(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0);
}

} // namespace
