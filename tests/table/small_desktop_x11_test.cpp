// The table on a small screen (800x600) on a player's desktop: a private Xvfb with openbox,
// shared by the cases, real clicks from xdotool, and the screen as the player sees it. The
// windows the table shows over itself there (the score board, the chat history, the stock
// phrases) leave the bottom bar and the local player's panel in view, and 继续 takes a real click
// while each of them shows. Skipped where Xvfb, openbox or xdotool is missing.
#include "desktop_x11_main.h"
#include "laid_out_table.h"

#include "table/dialogs/dialog_support.h"
#include "table/dialogs/form_ref.h"
#include "table/dialogs/huifu_form.h"
#include "table/dialogs/talk_form.h"
#include "table/main_form.h"
#include "table/score/score_form.h"

#include "wait.h"
#include "x11_session.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace table_test;

QImage Screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

class SmallDesktopX11 : public testing::Test
{
protected:
    void SetUp() override
    {
        x11 = DesktopSession();
        if (!x11)
            GTEST_SKIP() << NoDesktopSession();
        form = LaidOutTable(PlayerScreens()[2]); // the 800x600 screen
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        Settle();
    }
    void TearDown() override
    {
        form.reset();
        peers::RunEventsFor(100);
    }

    static void Settle() { peers::RunEventsFor(300); }

    // The centre of a control on the screen.
    static QPoint Centre(const QWidget *w) { return w->mapToGlobal(w->rect().center()); }

    // The controls of the bottom bar and of the local player's panel.
    std::vector<std::pair<std::string, QWidget *>> BarAndPanel() const
    {
        MainForm &f = *form;
        std::vector<std::pair<std::string, QWidget *>> controls;
        for (std::size_t i = 0; i < f.AnNiu.size(); ++i)
            controls.emplace_back("AnNiu(" + std::to_string(i) + ")", f.AnNiu[i]);
        controls.insert(controls.end(), {{"Chat", f.Chat},
                                         {"Lbchat", f.Lbchat},
                                         {"Sysmsg(0)", f.Sysmsg[0]},
                                         {"Sysmsg(1)", f.Sysmsg[1]},
                                         {"imgword1", f.imgword1},
                                         {"imgword2", f.imgword2},
                                         {"Tou(0)", f.Tou[0]},
                                         {"Nid(0)", f.Nid[0]},
                                         {"Cash(0)", f.Cash[0]},
                                         {"Level(0)", f.Level[0]}});
        return controls;
    }

    // Whether the screen shows the whole window as it draws itself, where it says it is.
    static bool ShownWhole(QWidget *window)
    {
        const QImage screen = Screen();
        const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < drawn.height(); y += 3)
            for (int x = 0; x < drawn.width(); x += 3) {
                const QPoint at = window->mapToGlobal(QPoint(x, y));
                if (!screen.rect().contains(at) ||
                    (screen.pixel(at) & 0xFFFFFFu) != (drawn.pixel(x, y) & 0xFFFFFFu))
                    return false;
            }
        return true;
    }

    // No control of the bar and the panel lies under the window, which the screen shows whole
    // where it says it is.
    void ExpectBarAndPanelClearOf(const QWidget *window) const
    {
        const QRect covering = window->frameGeometry();
        for (const auto &[name, control] : BarAndPanel()) {
            const QRect r(control->mapToGlobal(QPoint()), control->size());
            EXPECT_FALSE(covering.intersects(r)) << name << " is covered: " << r.x() << "," << r.y()
                                                 << " " << r.width() << "x" << r.height();
        }
    }

    app_test::X11Session *x11 = nullptr;
    std::unique_ptr<MainForm> form;
};

TEST_F(SmallDesktopX11, TheBottomBarAndThePlayersPanelStayInReachOfTheWindowsOverTheTable)
{
    struct WindowCase
    {
        std::string name;
        // Opens the window as the player sees it opened; the window.
        std::function<QWidget *()> open;
    };
    const std::vector<WindowCase> cases = {
        {"score_board",
         [this]() -> QWidget * {
             // As the result shows it: centred over the table, in front.
             ScoreForm *board = form->Score.Load();
             for (std::size_t p = 0; p < 4; ++p) {
                 board->ID[p]->setText(QStringLiteral("玩家%1号").arg(p));
                 board->State[p]->addItems({QStringLiteral("初始：1750金币"),
                                            {},
                                            QStringLiteral("房间底金：300金币"),
                                            {},
                                            QStringLiteral("Vexar"),
                                            {},
                                            QStringLiteral("4张A炸  ×4"),
                                            {},
                                            QStringLiteral("---------------------"),
                                            QStringLiteral("小计：- 250金币"),
                                            QStringLiteral("财富加倍 ×2"),
                                            QStringLiteral("---------------------"),
                                            QStringLiteral("总分：- 500金币")});
                 board->State[p + 4]->addItem(QStringLiteral("最终分：600金币"));
             }
             CenterOverTable(board);
             board->show();
             board->raise();
             return board;
         }},
        {"chat_history",
         [this]() -> QWidget * {
             QString line;
             while (line.size() < 100)
                 line += QStringLiteral("东风说道： 今天的牌打得真好 well played, ");
             for (int i = 0; i < 12; ++i)
                 form->Talk->ShowInHistory(line.left(100));
             if (!x11->Click(Centre(form->AnNiu[1])))
                 return nullptr;
             peers::WaitUntil([&] { return form->Talk.IsLoaded() && form->Talk->isVisible(); },
                              5000);
             return form->Talk.IfLoaded();
         }},
        {"stock_phrases",
         [this]() -> QWidget * {
             form->huifu->List1->addItems({QStringLiteral("大家好，很高兴见到各位！"),
                                           QStringLiteral("快点吧，我等得花儿都谢了！"),
                                           QStringLiteral("不要走，决战到天亮")});
             if (!x11->Click(Centre(form->imgword1)))
                 return nullptr;
             peers::WaitUntil([&] { return form->huifu.IsLoaded() && form->huifu->isVisible(); },
                              5000);
             return form->huifu.IfLoaded();
         }},
    };
    QSignalSpy ready(form.get(), &MainForm::ReadyClicked);
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> window = c.open();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        // The window manager has placed it where it was put.
        ASSERT_TRUE(peers::WaitUntil([&] { return ShownWhole(window); }, 5000));
        x11->Screenshot(QString::fromStdString(c.name));
        ExpectBarAndPanelClearOf(window);
        // The player presses 继续 while the window shows.
        const int before = int(ready.count());
        ASSERT_TRUE(x11->Click(Centre(form->AnNiu[2])));
        EXPECT_TRUE(peers::WaitUntil([&] { return ready.count() == before + 1; }, 5000))
            << "the press reached 继续";
        EXPECT_TRUE(window->isVisible());
        window->hide();
        Settle();
    }
}

} // namespace
