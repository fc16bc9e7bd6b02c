// The scheduler's tick sleeps at an idle table and the event loop wakes it. Most tests run on
// the program's own timers and a real event loop: the loop is left to block, and nothing but
// the events under test (socket data, a posted click, a form timer) can wake it, so a wake that
// did not happen shows as work not done before the deadline. The same tests run on the glib
// and the unix event dispatchers (the second program sets QT_NO_GLIB).
#include "connection_test_support.h"

#include "game/connection/scheduler.h"
#include "game/connection/scheduler_state.h"
#include "game/connection/tick_sleep.h"
#include "game/input/window_signal_connections_input.h"
#include "game/score/game_result.h"
#include "game/seats/ready_countdown.h"
#include "platform/socket.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/send.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "table/main_form.h"
#include "table/table_input.h"
#include "table/table_state.h"
#include "table_server.h"
#include "wait.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the event loop as the program does (blocking between events) until cond holds when the
// loop is about to block, or timeoutMs has passed. No timer of its own polls cond.
bool ExecUntil(const std::function<bool()> &cond, int timeoutMs)
{
    if (cond())
        return true;
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (cond())
                             loop.quit();
                     });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return cond();
}

// A left click as the window system delivers it: through the event queue.
void PostClick(QWidget *w)
{
    const QPointF at(w->rect().center());
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at),
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

class TickSleep : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        WireProtocolTimers();
        QObject::connect(Form().TimerBong, &QTimer::timeout, &Form(), [this] { ++ticks_; });
        server_.SetAcceptLogin(true);
        ASSERT_TRUE(server_.Listen());
    }

    // Logs in on the real timers as the start-up does, then waits for the tick to fall asleep.
    // The keep-alive is stopped so that the spans below stay quiet.
    void LogIn()
    {
        ASSERT_EQ(BuildLoginBlock(QStringLiteral("alice"), QStringLiteral("cred")),
                  LoginBlockResult::Built);
        platform::Socket &sock = *Form().Winsock1;
        sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
        sock.SetRemotePort(server_.Port());
        sock.Connect();
        g_TimerOn[kSlotLogin] = true;
        g_TimerTicks[kSlotLogin] = 0;
        Form().TimerBong->start();
        ASSERT_TRUE(ExecUntil([] { return g_bLoggedIn; }, 5000));
        Form().TimerKeepAlive->stop();
        ASSERT_TRUE(ExecUntil([] { return TickAsleep(); }, 3000)) << Slots();
        ASSERT_FALSE(Form().TimerBong->isActive());
        ASSERT_TRUE(g_TimerOn[kSlotReceive] && g_TimerOn[kSlotLinkWatch])
            << "an idle table sleeps with both watches armed";
        ticks_ = 0;
    }

    static std::string Slots()
    {
        std::string s = "armed slots:";
        for (int k = 0; k < kTimerSlotCount; ++k)
            if (g_TimerOn[std::size_t(k)])
                s += ' ' + std::to_string(k);
        return s;
    }

    peers::TableServer server_;
    int ticks_ = 0;
};

TEST_F(TickSleep, RunsOnTheDispatcherThisProgramAskedFor)
{
    const bool glib = QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib");
    EXPECT_EQ(glib, qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        << QAbstractEventDispatcher::instance()->metaObject()->className();
}

TEST_F(TickSleep, AnIdleLoggedInTableSleepsThroughEventsThatBringNoWork)
{
    LogIn();
    // Events that give the tick nothing to do: a busy form timer and a repainted label.
    QTimer busy;
    int fired = 0;
    QObject::connect(&busy, &QTimer::timeout, [&] {
        ++fired;
        Form().Location->setText(QString::number(fired));
    });
    busy.start(20);
    ExecUntil([&] { return fired >= 25; }, 5000);
    EXPECT_GE(fired, 25);
    EXPECT_EQ(ticks_, 0);
    EXPECT_TRUE(TickAsleep());
    EXPECT_FALSE(Form().TimerBong->isActive());
}

TEST_F(TickSleep, ABlockArrivingOnTheSocketWakesTheTickAndIsDispatched)
{
    LogIn();
    ASSERT_TRUE(server_.Send(Bytes(TaggedBlock(5, 7))));
    EXPECT_TRUE(ExecUntil([] { return g_ReconnectTag[0] == 7; }, 5000));
    EXPECT_GT(ticks_, 0);
    EXPECT_TRUE(ExecUntil([] { return TickAsleep(); }, 3000)) << "and it sleeps again";

    // A block that comes in two pieces: the first wakes the tick for nothing it can take.
    const QByteArray block = Bytes(TaggedBlock(5, 8));
    ASSERT_TRUE(server_.Send(block.left(100)));
    ExecUntil([] { return TickAsleep() && RingBytesHeld(g_nRecvRead, g_nRecvWrite) > 0; }, 3000);
    ASSERT_TRUE(server_.Send(block.mid(100)));
    EXPECT_TRUE(ExecUntil([] { return g_ReconnectTag[0] == 8; }, 5000));
}

TEST_F(TickSleep, ALinkTheServerDropsWakesTheLinkWatch)
{
    LogIn();
    ASSERT_TRUE(g_bCanReconnect);
    server_.DropLink();
    EXPECT_TRUE(ExecUntil([&] { return Form().frmReconnect.IsLoaded(); }, 5000));
    EXPECT_FALSE(g_bLoggedIn);
    EXPECT_GT(ticks_, 0);
}

TEST_F(TickSleep, AClickThatQueuesABlockGetsItSent)
{
    LogIn();
    ConnectInputWindowSignals(Form());
    g_ButtonDown[kButtonReady] = false;
    g_bInGame = false;
    server_.ClearReceived();
    PostClick(Form().AnNiu[kButtonReady]);
    EXPECT_TRUE(ExecUntil([&] { return !server_.ReceivedWith(InstrReady).empty(); }, 5000));
    EXPECT_TRUE(ExecUntil([] { return TickAsleep(); }, 3000));
}

TEST_F(TickSleep, TheKeepAliveWakesTheTickThatSendsIt)
{
    LogIn();
    server_.ClearReceived();
    Form().TimerKeepAlive->start(100);
    EXPECT_TRUE(ExecUntil([&] { return server_.ReceivedWith(InstrKeepAlive).size() >= 2; }, 5000));
}

TEST_F(TickSleep, AReadyCountdownKeepsTheTickGoingUntilItEnds)
{
    LogIn();
    QTimer::singleShot(0, &Form(), [] { StartReadyCountdown(2); });
    ASSERT_TRUE(ExecUntil([] { return g_TimerOn[kSlotReadyCountdown]; }, 3000));
    // Two seconds of countdown: it never sleeps while the slot is armed.
    bool slept = false;
    EXPECT_TRUE(ExecUntil(
        [&] {
            slept = slept || (g_TimerOn[kSlotReadyCountdown] && TickAsleep());
            return !server_.ReceivedWith(InstrReady).empty();
        },
        8000))
        << "the countdown ran out and sent ready";
    EXPECT_FALSE(slept);
    EXPECT_GE(ticks_, 60) << "three seconds of 20 ticks";
}

// In a hand every receive pass counts towards the silence watchdog: the tick never sleeps and
// the count is the one the old always-running tick made, a pass every second tick.
TEST_F(TickSleep, InAHandTheSilenceCountIsOnePerSecondTick)
{
    LogIn();
    QTimer::singleShot(0, &Form(), [this] {
        g_bInGame = true;
        g_nSilenceTicks = 0;
        g_TimerTicks[kSlotReceive] = 0;
        ticks_ = 0;
    });
    ExecUntil([&] { return ticks_ >= 21; }, 10000);
    Form().TimerBong->stop();
    EXPECT_GE(ticks_, 21);
    EXPECT_EQ(g_nSilenceTicks, ticks_ / 2);
    EXPECT_FALSE(TickAsleep());
}

// What keeps the tick awake at the end of a tick, driven tick by tick.
struct AwakeCase
{
    const char *name;
    std::function<void(MainForm &)> set;
    bool awake;
};

class TickSleepDriven : public TableTest
{};

TEST_F(TickSleepDriven, ATickSleepsOnlyWhenNothingIsArmedOrPending)
{
    peers::TableServer server;
    ASSERT_TRUE(server.Listen());
    const auto arm = [](int k) { return [k](MainForm &) { g_TimerOn[std::size_t(k)] = true; }; };
    const std::vector<AwakeCase> cases = {
        {"nothing", [](MainForm &) {}, false},
        {"receive armed, nothing waiting", arm(kSlotReceive), false},
        {"receive armed, half a block waiting",
         [](MainForm &) { ReceiveArrival(Bytes(TaggedBlock(5, 1)).left(10)); }, false},
        {"link watch armed, connected", arm(kSlotLinkWatch), false},
        {"a whole block waiting", [](MainForm &) { ReceiveArrival(Bytes(TaggedBlock(5, 1))); },
         true},
        {"link watch armed, link lost",
         [](MainForm &f) {
             g_TimerOn[kSlotLinkWatch] = true;
             f.Winsock1->Close();
         },
         true},
        {"a block queued",
         [](MainForm &) {
             InstructionBlock b;
             b[kInstrByte] = InstrKeepAlive;
             SendInstruction(b);
         },
         true},
        {"login slot", arm(kSlotLogin), true},
        {"chat blink", arm(kSlotChatBlink), true},
        {"play countdown", arm(kSlotPlayCountdown), true},
        {"ready countdown", arm(kSlotReadyCountdown), true},
        {"a slot with no job", arm(9), true},
        {"claim countdown", [](MainForm &) { g_bBidding = true; }, true},
        {"in a hand", [](MainForm &) { g_bInGame = true; }, true},
        {"a result collection under way", [](MainForm &) { ShowGameResult(InstructionBlock{}); },
         true},
    };
    for (const AwakeCase &c : cases) {
        SCOPED_TRACE(c.name);
        ResetConnectionGlobals();
        g_sLobbyCaption = LobbyCaption();
        ASSERT_TRUE(ConnectTo(server));
        c.set(Form());
        Tick();
        EXPECT_EQ(Form().TimerBong->isActive(), c.awake);
        EXPECT_EQ(TickAsleep(), !c.awake);
        EXPECT_EQ(TickHasWork(Form()), c.awake);
        Form().TimerBong->stop();
        Form().Winsock1->Close();
    }
}

TEST_F(TickSleepDriven, LeavingStopsTheTickForGoodEvenFromSleep)
{
    WireProtocolTimers();
    QObject::disconnect(Form().TimerBong, nullptr, nullptr, nullptr); // ticks only as driven
    Tick();
    ASSERT_TRUE(TickAsleep());
    StopSchedulerTick(Form());
    g_bInGame = true; // work that would wake a sleeping tick
    peers::RunEventsFor(50);
    EXPECT_FALSE(Form().TimerBong->isActive());

    // The same state wakes a tick that sleeps.
    g_bInGame = false;
    Tick();
    ASSERT_TRUE(TickAsleep());
    g_bInGame = true;
    peers::RunEventsFor(50);
    EXPECT_TRUE(Form().TimerBong->isActive());
    EXPECT_FALSE(TickAsleep());
}

} // namespace
