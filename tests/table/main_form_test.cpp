// The table window on the offscreen platform: the controls the rest of the client reaches, the
// dialogs loaded on first use, the window's own procedure with minimise and restore, the end of
// away mode, the socket's arrivals and the unload.
#include "trace_capture.h"

#include "game/input/table_window_events.h"
#include "platform/end_program.h"
#include "platform/sound_device.h"
#include "platform/window_link.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "table/main_form.h"
#include "table/score/hero_form.h"
#include "table/sound/sound.h"

#include "blocks.h"
#include "table_server.h"
#include "wait.h"
#include "widget_input.h"

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>

// Traces print as their lines.
void PrintTo(const QStringList &lines, std::ostream *os)
{
    *os << "\n  " << lines.join(QStringLiteral("\n  ")).toStdString();
}

namespace {

using testing_support::TraceOf;

// A sent system-command message carrying the command as its first parameter and 0 as its second.
platform::WindowMessage SysCommand(std::uint32_t command)
{
    return {platform::FrameKind::Send, platform::kWmSysCommand, command, 0};
}

class MainFormTest : public testing::Test
{
protected:
    // Every test gets a new window connected to the game's window events and placed at 1024x768;
    // the dialog-centring check relies on that size.
    void SetUp() override
    {
        // No lobby: restoring the table minimises nothing.
        g_sLobbyCaption.clear();
        SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
        form = std::make_unique<MainForm>();
        g_MainForm = form.get();
        // Some cases check what the game does with the window's events.
        ConnectTableWindow(*form);
        form->setGeometry(0, 0, 1024, 768);
    }
    void TearDown() override
    {
        form.reset();
        // Cleared only after the window is gone.
        SetSoundDeviceFactory(nullptr);
    }

    std::unique_ptr<MainForm> form;
};

TEST_F(MainFormTest, DesignHoldsEveryControlOfTheTable)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("kelto"));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form->Winsock1->State(), 0);

    struct TimerCase
    {
        QTimer *timer;
        int interval;
    };
    // Intervals in milliseconds; every timer must still be stopped right after construction.
    for (const TimerCase &t : {TimerCase{form->TimerBong, 50},
                               {form->TimerKeepAlive, 5000},
                               {form->TimerShuffle, 300},
                               {form->trmForUc, 1},
                               {form->trmMovePai, 20},
                               {form->Timerformer, 2000},
                               {form->TimerChat, 800}}) {
        SCOPED_TRACE(t.timer->objectName().toStdString());
        EXPECT_EQ(t.timer->interval(), t.interval);
        EXPECT_FALSE(t.timer->isActive());
    }

    // Every element of the arrays exists from the start; element 0 keeps the design's
    // visibility and the others wait hidden for the layout builders.
    for (int p = 0; p < 4; ++p) {
        for (QWidget *w : std::initializer_list<QWidget *>{form->Tou[p], form->Nid[p],
                                                           form->Cash[p], form->Level[p]}) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_EQ(w->parentWidget(), form->Pic1);
            // Element 0 is shown and every other element hidden.
            EXPECT_EQ(w->isHidden(), p > 0);
        }
        EXPECT_TRUE(form->OK[p]->isHidden());
        EXPECT_TRUE(form->Speak[p]->isHidden());
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(form->AnNiu[i]->isHidden(), i > 0) << i;
    // Array elements carry their index in the object name.
    EXPECT_EQ(form->AnNiu[2]->objectName(), QStringLiteral("AnNiu(2)"));
    for (QWidget *w : std::initializer_list<QWidget *>{
             form->Operation[5], form->btnJiaofen[1], form->Number, form->ucTimeFrame,
             form->ucAlarm, form->bombPlayer, form->ImgShuffle, form->LblShuffle, form->WebBrowser1,
             form->WebBrowser2, form->Imgwealth, form->lbwealth})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(form->Number->text(), QStringLiteral("9"));
    EXPECT_EQ(form->Location->font().pointSizeF(), 12);
    EXPECT_TRUE(form->Pic2->isHidden());
}

TEST_F(MainFormTest, EveryLabelShowsPlainText)
{
    // Text that would render as markup; each label must still be set to PlainText.
    form->Location->setText(QStringLiteral("<b>桌</b>"));
    form->Hero->ID[0]->setText(QStringLiteral("<img src=x>"));
    form->frmOtherExit->Label1->setText(QStringLiteral("<a href=x>y</a>"));
    QList<QLabel *> labels = form->findChildren<QLabel *>();
    // Hero and frmOtherExit are already loaded by the setText lines above, so IfLoaded returns
    // them; the other three are loaded here by operator->.
    for (QWidget *dialog : std::initializer_list<QWidget *>{
             form->Hero.IfLoaded(), form->Score.operator->(), form->Talk.operator->(),
             form->frmExit.operator->(), form->frmOtherExit.IfLoaded()})
        labels += dialog->findChildren<QLabel *>();
    // A floor on the count, so a search that finds too few labels cannot pass.
    ASSERT_GT(labels.size(), 60);
    for (const QLabel *label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST_F(MainFormTest, AddSysMsgAddsTheLineAndTracesIt)
{
    // Board 2 adds no trace line, and each line that is traced reads sysmsg, board and text,
    // separated by tabs.
    const QStringList trace = TraceOf([this] {
        form->AddSysMsg(0, QStringLiteral("正在连接服务器..."));
        form->AddSysMsg(1, QStringLiteral("欢迎"));
        form->AddSysMsg(2, QStringLiteral("nowhere"));
    });
    EXPECT_EQ(trace, (QStringList{QStringLiteral("sysmsg\t0\t正在连接服务器..."),
                                  QStringLiteral("sysmsg\t1\t欢迎")}));
    form->AddSysMsg(1, QStringLiteral("a"));
    form->AddSysMsg(1, QStringLiteral("b"));
    ASSERT_EQ(form->Sysmsg[1]->count(), 2);
    // Each line is appended after the ones before it.
    EXPECT_EQ(form->Sysmsg[1]->item(1)->text(), QStringLiteral("b"));
    form->ClearSysMsg(1);
    EXPECT_EQ(form->Sysmsg[1]->count(), 0);
}

TEST_F(MainFormTest, DialogsLoadOnFirstUseAndUnloadForGood)
{
    EXPECT_FALSE(form->Hero.IsLoaded());
    HeroForm *first = form->Hero.operator->();
    EXPECT_TRUE(form->Hero.IsLoaded());
    // Asking again returns the same form without building another.
    EXPECT_EQ(form->Hero.operator->(), first); // a loaded form is not loaded again
    first->Grade[2]->addItem(QStringLiteral("100"));
    // Centred over the table window at load.
    EXPECT_EQ(first->pos(), QPoint((1024 - first->width()) / 2, (768 - first->height()) / 2));

    QPointer<HeroForm> old(first);
    form->Hero.Unload();
    EXPECT_FALSE(form->Hero.IsLoaded());
    EXPECT_EQ(form->Hero.IfLoaded(), nullptr);
    EXPECT_TRUE(old->isHidden());
    // The unloaded form is hidden at once but deleted only later, once events run, so the pointer
    // is polled until it turns null.
    EXPECT_TRUE(peers::WaitUntil([&] { return old.isNull(); }, 1000));
    // The next access builds a new form, with none of the old rows.
    EXPECT_EQ(form->Hero->Grade[2]->count(), 0); // a fresh one
    EXPECT_EQ(form->Hero->windowTitle(), QStringLiteral("英雄榜"));
    EXPECT_EQ(form->Score->windowTitle(), QStringLiteral("战绩板"));
    EXPECT_EQ(form->Score->State.size(), 8u);
}

TEST_F(MainFormTest, ExitDialogWarnsOnlyASeatedPlayerDuringAGame)
{
    struct Case
    {
        bool inGame, spectator, warned;
    };
    // Only the case in a game and not spectating expects Label2 shown.
    for (const Case c : {Case{true, false, true}, {true, true, false}, {false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.inGame << c.spectator);
        g_bInGame = c.inGame;
        g_bSpectator = c.spectator;
        EXPECT_EQ(!form->frmExit->Label2->isHidden(), c.warned);
        EXPECT_EQ(form->frmExit->pbCloseMe->size(), QSize(65, 30));
        // Unloaded so the next case gets a dialog built under its own flags.
        form->frmExit.Unload();
    }
    g_bInGame = false;
    g_bSpectator = false;
}

TEST_F(MainFormTest, DialogButtonsRunTheirActions)
{
    form->frmExit->show();
    // Cancel unloads the exit dialog.
    Click(form->frmExit->pbCancel);
    EXPECT_FALSE(form->frmExit.IsLoaded());

    g_bOtherLeft = false;
    form->frmOtherExit->Label1->setText(QStringLiteral("网络已断开"));
    EXPECT_EQ(form->frmOtherExit->imgOK->size(), QSize(70, 30));
    // Cancel on the other-exit dialog sets g_bOtherLeft and unloads the dialog.
    Click(form->frmOtherExit->imgCancel);
    EXPECT_TRUE(g_bOtherLeft);
    EXPECT_FALSE(form->frmOtherExit.IsLoaded());
    g_bOtherLeft = false;
}

TEST_F(MainFormTest, SystemCommandsMinimiseAndRestore)
{
    // Everything before the body runs again in the traced child: the body shows the window.
    const QStringList trace = TraceOf([this] {
        form->show();
        form->bombPlayer->show();
        form->DefaultWndProc(SysCommand(platform::kScMinimize));
        if (!form->isMinimized() || !form->bombPlayer->isHidden())
            std::exit(3);
        form->DefaultWndProc(SysCommand(platform::kScMinimize));      // no change, no resize
        // With the low bits set the command still counts as a restore.
        form->DefaultWndProc(SysCommand(platform::kScRestore | 0x2)); // the system's low bits
        if (form->isMinimized())
            std::exit(4);
    });
    EXPECT_EQ(trace,
              (QStringList{QStringLiteral("window\tnormal"), QStringLiteral("window\tminimized"),
                           QStringLiteral("sound\tstop\t\t"), QStringLiteral("window\tnormal")}));
    // A posted message the procedure does not handle returns 0.
    EXPECT_EQ(form->DefaultWndProc({platform::FrameKind::Post, 0x0400, 0, 0}), 0u);
}

TEST_F(MainFormTest, RestoringTheWindowEndsAwayMode)
{
    // With g_bHidden and g_bHiddenAuto both set, restoring clears both flags and the hide mode,
    // zeroes the timeouts and sets the turn seconds to 1.
    form->show();
    form->DefaultWndProc(SysCommand(platform::kScMinimize));
    g_bHidden = true;
    g_bHiddenAuto = true;
    g_bHideMode = true;
    g_nTimeouts = 2;
    g_nTurnSeconds = 20;
    form->DefaultWndProc(SysCommand(platform::kScRestore));
    EXPECT_FALSE(g_bHidden);
    EXPECT_FALSE(g_bHiddenAuto);
    EXPECT_FALSE(g_bHideMode);
    EXPECT_EQ(g_nTimeouts, 0);
    EXPECT_EQ(g_nTurnSeconds, 1);

    // Away mode switched on but not running: only the timeouts and the hide mode end.
    form->DefaultWndProc(SysCommand(platform::kScMinimize));
    g_bHidden = true;
    g_bHideMode = true;
    g_nTimeouts = 1;
    g_nTurnSeconds = 20;
    form->DefaultWndProc(SysCommand(platform::kScRestore));
    EXPECT_TRUE(g_bHidden);
    EXPECT_FALSE(g_bHideMode);
    EXPECT_EQ(g_nTimeouts, 0);
    EXPECT_EQ(g_nTurnSeconds, 20);
    g_bHidden = false;
}

TEST_F(MainFormTest, ActivationPutsTheFocusIntoTheChatBox)
{
    form->show();
    form->activateWindow();
    // Activation arrives asynchronously, so both the active state and the focus are polled.
    ASSERT_TRUE(peers::WaitUntil([&] { return form->isActiveWindow(); }, 2000));
    EXPECT_TRUE(peers::WaitUntil([&] { return form->Chat->hasFocus(); }, 2000));
}

TEST_F(MainFormTest, MinimisingUnloadsTheSpeechBubbles)
{
    form->show();
    // Only the tool window titled speakbox must be deleted by minimising; the one with another
    // title stays visible.
    auto *bubble = new QWidget(nullptr, Qt::Tool);
    bubble->setWindowTitle(QStringLiteral("speakbox"));
    bubble->show();
    QPointer<QWidget> watched(bubble);
    auto *other = new QWidget(nullptr, Qt::Tool);
    other->setWindowTitle(QStringLiteral("other"));
    other->show();
    form->DefaultWndProc(SysCommand(platform::kScMinimize));
    EXPECT_TRUE(peers::WaitUntil([&] { return watched.isNull(); }, 1000));
    EXPECT_TRUE(other->isVisible());
    // Parentless, so the test deletes it itself.
    delete other;
}

TEST_F(MainFormTest, ArrivalsOfTheSocketGoToTheReceiveRing)
{
    peers::TableServer server;
    ASSERT_TRUE(server.Listen());
    server.SendOnAccept(peers::MakeBlock(20));
    // Both rings start empty, so the count measures only this arrival.
    ResetSocketBuffers();
    g_bGameMode = true;
    g_TimerOn[kSlotReceive] = false;
    form->Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    form->Winsock1->SetRemotePort(server.Port());
    form->Winsock1->Connect();
    ASSERT_TRUE(
        peers::WaitUntil([] { return RingBytesHeld(g_nRecvRead, g_nRecvWrite) >= 272; }, 5000));
    EXPECT_EQ(g_RecvRing[3], 20);
    EXPECT_TRUE(g_TimerOn[kSlotReceive]);
    form->Winsock1->Close();
    // Rings and the receive slot are reset so later tests start empty.
    ResetSocketBuffers();
    g_TimerOn[kSlotReceive] = false;
}

TEST_F(MainFormTest, ThePeersCloseClosesTheSocket)
{
    peers::TableServer server;
    ASSERT_TRUE(server.Listen());
    server.SendOnAccept(peers::MakeBlock(20));
    // The server closes the connection after the block, so the socket must pass through the
    // connected state, 7, before it closes.
    server.DropAfterAccept(100);
    ResetSocketBuffers();
    form->Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    form->Winsock1->SetRemotePort(server.Port());
    form->Winsock1->Connect();
    ASSERT_TRUE(peers::WaitUntil([&] { return form->Winsock1->State() == 7; }, 5000));
    // Closed by the close event (0), not left in the peer-closed state (8).
    EXPECT_TRUE(peers::WaitUntil([&] { return form->Winsock1->State() == 0; }, 5000));
    // The block sent before the close still reaches the receive ring.
    EXPECT_GE(RingBytesHeld(g_nRecvRead, g_nRecvWrite), 272);
    ResetSocketBuffers();
    g_TimerOn[kSlotReceive] = false;
}

TEST_F(MainFormTest, UnloadStopsTheSoundAndEndsTheProgram)
{
    g_bFunctionSound = true;
    (void)form->Hero.operator->();
    // The stop of the sound is traced only while g_bFunctionSound is set; the end of the program
    // is traced either way.
    EXPECT_EQ(TraceOf([this] { form->close(); }),
              (QStringList{QStringLiteral("sound\tstop\t\t"), QStringLiteral("end\tunload")}));
    g_bFunctionSound = false;
    EXPECT_EQ(TraceOf([this] { form->close(); }), QStringList{QStringLiteral("end\tunload")});
    g_bFunctionSound = true;
}

TEST_F(MainFormTest, UnloadUnloadsTheChooserAndTheIllegalPlayNotice)
{
    // The threadsafe style runs the statement in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            form->ChuPai->show();
            form->frmSelect->show();
            const MainForm *f = form.get();
            SetEndProgramHookForTesting([f](const char *) {
                std::_Exit(f->ChuPai.IsLoaded() || f->frmSelect.IsLoaded() ? 1 : 0);
            });
            form->close();
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
