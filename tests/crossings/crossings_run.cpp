/*
 * Runs one seed of the crossings test. SetUp starts the peers (a table emulator, at most one
 * SOCKS5 proxy, a test lobby and, when input is asked for, an X11 session), then has the lobby
 * start the client with the line built by Line(). Go then takes random steps that make crossings,
 * lets the faults settle, plays out a hand under way, ends the client and gathers the result. The
 * constructor fixes the seed's kind (spectator, silence watchdog), and any plant forces a plain,
 * fixed set-up. The g_stop flag and the client's end flag stop every waiting loop.
 */
#include "crossings_run.h"

#include "crossings_driver.h"
#include "microsocks.h"
#include "socks5_proxy.h"
#include "table_emulator.h"
#include "table_game.h"
#include "test_lobby.h"
#include "trace_watch.h"
#include "wait.h"
#include "x11_session.h"

#include <QElapsedTimer>
#include <QLatin1Char>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <csignal>

namespace crossings {

// Its type lets a signal handler set it; the loops in Go, Settle and FinishHand all test it, so
// StopRuns ends a run at its next check.
volatile std::sig_atomic_t g_stop = 0;

// --- Set-up ---

CrossingsRun::CrossingsRun(const RunOptions &options)
    : options_(options), random_(options.seed), extra_(options.seed * 2654435761u + 12345u)
{
    bool spectator = options.spectator;
    bool watchdog = options.watchdog;
    // The kinds come from their own generator, seeded from the run's seed, so deciding them draws
    // nothing from the generators the steps use.
    if (!options.kindsGiven) {
        // A sixth of the seeds each, drawn apart from the steps.
        std::mt19937 kinds(options.seed ^ 0x5bd1e995u);
        // Each is true for one draw in six, independently, so a seed can be both a spectator and a
        // watchdog seed.
        spectator = kinds() % 6 == 0;
        watchdog = kinds() % 6 == 0;
    }
    // Plants inject through a seated client's entry points and fire at its first hand, so a
    // planted run is never a spectator or watchdog run.
    if (!options.plant.isEmpty())
        spectator = watchdog = false;
    spectator_ = spectator;
    // A bound of seconds: longer than the table's pace, shorter than the player's countdowns
    // now and then.
    if (watchdog)
        watchdogPasses_ = ExtraBetween(40, 120);
    if (spectator_) {
        // hands 0 gives 1, 1 gives 2, 2 gives 1 and 3 gives 2; 4, when drawn, gives 0.
        const int hands = ExtraBetween(0, 4);
        endAfterHands_ = hands < 4 ? 1 + hands % 2 : 0;
        lobbyCaption_ = kBuiltInLobbyCaption;
        tableCaption_ = kDesignTableCaption;
    }
    // The kinds go into the result so that a report shows which kind of seed failed.
    result_.spectator = spectator_;
    result_.watchdogPasses = watchdogPasses_;
}

QString CrossingsRun::Line() const
{
    // The seated line has 13 fields joined by '$' with a trailing '$': these five, the proxy
    // fields (5, its host, port, user and password, or 0 and four empty fields), then "1" and the
    // two captions.
    QStringList fields{QStringLiteral("crossing"), QStringLiteral("Cr0ss-cred"),
                       QStringLiteral("127.0.0.1"), QString::number(port_),
                       QStringLiteral("一号桌")};
    // A spectator's line: the first five fields and the watched seat's value, no "$" at its end
    // (a direct connection, the built-in lobby caption).
    if (spectator_)
        return fields.join(QLatin1Char('$')) + QLatin1Char('$') +
               QString::number(1 << watchedSeat_);
    // SetUp creates at most one of the two proxies; if both existed, the microsocks port would
    // win.
    if (proxy_ || testProxy_)
        fields << QStringLiteral("5") << QStringLiteral("127.0.0.1")
               << QString::number(proxy_ ? proxy_->Port() : testProxy_->Port())
               << QStringLiteral("cruser") << QStringLiteral("Pr0xy-pw");
    else
        fields << QStringLiteral("0") << QString() << QString() << QString() << QString();
    fields << QStringLiteral("1") << kLobbyCaption << kTableCaption;
    return fields.join(QLatin1Char('$')) + QLatin1Char('$');
}

peers::TableGame::Options CrossingsRun::TableOptions(int seat)
{
    peers::TableGame::Options o;
    // session_ goes up after use, so the first table's seed is seed*31 and each later table of the
    // run gets a different game.
    o.seed = options_.seed * 31 + std::uint32_t(session_);
    // Pick(4) is drawn even when a seat is given, so the later picks do not depend on whether a
    // seat was passed.
    o.localSeat = Pick(4);
    if (seat >= 0)
        o.localSeat = seat;
    o.seatChanges = true;
    o.spectated = spectator_;
    o.reconnectTag = std::uint16_t(0x5a3c ^ (o.seed & 0xFFFF));
    ++session_;
    Step(QStringLiteral("table %1: seed %2, seat %3%4")
             .arg(session_)
             .arg(o.seed)
             .arg(o.localSeat)
             .arg(o.spectated ? QStringLiteral(" (watched: the table plays it)") : QString()));
    return o;
}

bool CrossingsRun::NewTable()
{
    peers::TableEmulator::Options o;
    o.game = TableOptions();
    o.delayMs = Between(80, 400);
    // One of three turn lengths, equally likely.
    o.turnSeconds = std::array{3, 5, 20}[std::size_t(Pick(3))];
    o.autoStart = Chance(50);
    // Four computer seats play a spectated table: at the pace of one, the client, which takes
    // one block a pass, would fall seconds behind.
    if (spectator_)
        o.delayMs += 250;
    // Plants want the first hand quickly, because PlantFaults fires at the client's first hand:
    // the fastest pace and an at-once deal.
    if (!options_.plant.isEmpty()) {
        o.delayMs = 80;
        o.autoStart = true;
    }
    o.stepTags = true;
    // Line() reads this seat for a spectator's watched-seat field.
    watchedSeat_ = o.game.localSeat;
    table_ = std::make_unique<peers::TableEmulator>(o);
    table_->SetLog([this](const QString &l) {
        tableLog_ << QStringLiteral("%1 ms [table] %2").arg(clock_.elapsed()).arg(l);
        // Only the last 400 table lines are kept; Details shows the last 60 of them.
        if (tableLog_.size() > 400)
            tableLog_.removeFirst();
    });
    table_->onAccepted = [this](int c) { OnAccepted(c); };
    table_->onReceived = [this](int c, const QByteArray &b) { OnReceived(c, b); };
    table_->onWritten = [this](const QByteArray &b) { OnWritten(b); };
    table_->onMoment = [this](const QString &m) { OnTableMoment(m); };
    // Port 0 lets the system choose; the port read back here goes into the client's line.
    if (!table_->Listen(0))
        return false;
    port_ = table_->Port();
    Step(QStringLiteral("the table: pace %1 ms, turn %2 s%3")
             .arg(o.delayMs)
             .arg(o.turnSeconds)
             .arg(o.autoStart ? QStringLiteral(", the first hand dealt at once") : QString()));
    return true;
}

bool CrossingsRun::SetUp()
{
    if (!dir_.isValid())
        return false;
    tracePath_ = dir_.filePath(QStringLiteral("trace.txt"));
    trace_ = std::make_unique<TraceWatch>(tracePath_);
    // Most seeds play on the design's screen, some on the small one (everything scaled by
    // 0.78125) and some on a larger one (the window framed).
    if (options_.plant.isEmpty())
        screen_ = std::array{
            QStringLiteral("1024x768x24"), QStringLiteral("1024x768x24"),
            QStringLiteral("1024x768x24"), QStringLiteral("1024x768x24"),
            QStringLiteral("800x600x24"),  QStringLiteral("1280x1024x24")}[std::size_t(Pick(6))];
    // Without the X11 tools or the input option the client runs offscreen, and FinishHand plays
    // nothing.
    if (options_.input && app_test::X11Session::MissingTool().isEmpty()) {
        x11_ = std::make_unique<app_test::X11Session>(QStringLiteral("crossings"), screen_);
        if (!x11_->Start()) {
            result_.details = x11_->Failures().join(QLatin1Char('\n'));
            return false;
        }
    }
    // A third of the seeds go through a real SOCKS5 server, a sixth through the scripted one.
    const int way = options_.plant.isEmpty() ? Pick(6) : 5;
    // A spectator's line connects directly.
    if (!spectator_ && way < 2 && !peers::MicroSocks::Program().isEmpty()) {
        proxy_ = std::make_unique<peers::MicroSocks>();
        if (!proxy_->Start(QStringLiteral("cruser"), QStringLiteral("Pr0xy-pw"))) {
            result_.details = QStringLiteral("microsocks did not start");
            return false;
        }
    } else if (!spectator_ && way == 2) {
        testProxy_ = std::make_unique<peers::Socks5Proxy>();
        // proxyScript_ keeps the healthy script so that Settle can put it back after a proxy
        // fault.
        proxyScript_.user = "cruser";
        proxyScript_.password = "Pr0xy-pw";
        testProxy_->SetScript(proxyScript_);
        if (!testProxy_->Listen()) {
            result_.details = QStringLiteral("the scripted proxy cannot listen");
            return false;
        }
    }
    // The table and proxy must already listen, since Line() embeds their ports when the client
    // starts.
    if (!NewTable())
        return false;
    lobby_ = std::make_unique<peers::TestLobby>(dir_.filePath(QStringLiteral("run")));
    if (!lobby_->Listen(lobbyCaption_))
        return false;
    const QString asan = dir_.filePath(QStringLiteral("asan"));
    std::vector<std::pair<QString, QString>> env{
        {QStringLiteral("MORVASK_TRACE"), tracePath_},
        {QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data"))},
        {QStringLiteral("ASAN_OPTIONS"),
         QStringLiteral("detect_leaks=1:abort_on_error=0:log_path=") + asan},
        {QStringLiteral("UBSAN_OPTIONS"),
         QStringLiteral("print_stacktrace=1:halt_on_error=1:log_path=") +
             dir_.filePath(QStringLiteral("ubsan"))},
        {QStringLiteral("LSAN_OPTIONS"),
         QStringLiteral("print_suppressions=0:suppressions=") + options_.lsanSuppressions}};
    // Only watchdog seeds set the client's silence bound; others leave its own setting.
    if (watchdogPasses_ > 0)
        env.emplace_back(QStringLiteral("MORVASK_SILENCE_PASSES"),
                         QString::number(watchdogPasses_));
    if (x11_) {
        env.emplace_back(QStringLiteral("DISPLAY"), x11_->Display());
        env.emplace_back(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        env.emplace_back(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    Step(QStringLiteral("the screen: %1").arg(screen_));
    Step(QStringLiteral("the lobby starts the client%1%2")
             .arg(proxy_       ? QStringLiteral(" through microsocks")
                  : testProxy_ ? QStringLiteral(" through the scripted proxy")
                               : QString())
             .arg(x11_ ? QString() : QStringLiteral(" (no X: no input)")));
    if (!lobby_->StartClientWithArguments(options_.client, {Line()}, env))
        return false;
    // Every loop of the run stops once this flag is set.
    connect(lobby_->Client(), &QProcess::finished, this, [this] { clientEnded_ = true; });
    return true;
}

// --- The run ---

void CrossingsRun::Settle()
{
    Step(QStringLiteral("settling: the faults end"));
    if (table_) {
        // A table made unreachable must listen again, or no reconnection can succeed; a failure
        // here is a fault of the run.
        if (table_->Unreachable() && !table_->SetUnreachable(false))
            Fault(QStringLiteral("the table cannot listen on its port again"));
        table_->SetSilent(false);
        table_->SetLateMs(0);
    }
    // -1 marks that no timed fault is pending.
    unreachableUntil_ = silentUntil_ = lateUntil_ = -1;
    if (testProxy_) {
        testProxy_->SetScript(proxyScript_);
        proxyFaultUntil_ = -1;
    }
    // A reconnection under way ends (connected again, or given up) with room to spare.
    QElapsedTimer t;
    t.start();
    // Waits in 200 ms steps for at most kReconnectionBoundMs, the same bound the reconnection
    // check uses.
    while (reconnecting_ && !clientEnded_ && !table_->Done() && !g_stop &&
           t.elapsed() < kReconnectionBoundMs)
        Wait(200);
    // What a way out or a give-up still does shows in the next seconds.
    Wait(3000);
}

void CrossingsRun::FinishHand()
{
    // The crossings inside the last hand are judged by its result too: the player plays it out.
    const auto underWay = [this] {
        const peers::TableGame::Phase phase = table_->Game().CurrentPhase();
        return phase == peers::TableGame::Phase::Claiming ||
               phase == peers::TableGame::Phase::Playing;
    };
    // Playing on needs input, so it is skipped without X11, in planted runs, after a way out and
    // outside Claiming and Playing.
    if (!options_.plant.isEmpty() || !x11_ || !table_ || table_->Done() || out_ || !underWay())
        return;
    Step(QStringLiteral("the hand under way plays on to its result"));
    QElapsedTimer t;
    t.start();
    while (underWay() && !clientEnded_ && !table_->Done() && !out_ && !g_stop &&
           t.elapsed() < std::min<qint64>(kFinishHandMs, options_.maxSeconds * 1000LL / 3)) {
        PlayAlong();
        Wait(Between(200, 600));
    }
    // The client shows the four results after the table has sent them.
    if (!underWay())
        Wait(2000);
}

void CrossingsRun::EndClient()
{
    if (!lobby_ || !lobby_->Client())
        return;
    QProcess *p = lobby_->Client();
    if (p->state() == QProcess::NotRunning)
        return;
    // The end is marked as the run's own before the termination request goes out.
    ending_ = true;
    Step(QStringLiteral("the run ends the client"));
    p->terminate();
    // The client ends on the system's termination request as a program of the desktop does.
    if (!peers::WaitUntil([p] { return p->state() == QProcess::NotRunning; }, 30000)) {
        Fault(QStringLiteral("the client did not end on SIGTERM within 30 s"));
        lobby_->KillClient();
    }
}

QString CrossingsRun::Details() const
{
    QString d;
    if (trace_)
        d += QStringLiteral("--- client trace (last lines) ---\n") +
             trace_->LastLines(80).join(QLatin1Char('\n')) + QLatin1Char('\n');
    d += QStringLiteral("--- table (last lines) ---\n") +
         tableLog_.mid(std::max<qsizetype>(0, tableLog_.size() - 60)).join(QLatin1Char('\n'));
    return d;
}

RunResult CrossingsRun::Go()
{
    clock_.start();
    if (!SetUp()) {
        result_.setupFailed = true;
        if (result_.details.isEmpty())
            result_.details = QStringLiteral("the peers or the client did not start");
        return result_;
    }
    awayStyle_ = Chance(35);
    // The seed's density: most seeds are calm, and play their first hand to its result with
    // crossings inside it before anything may end the table; the rest are busy or a storm.
    const int density = Pick(20);
    calm_ = density < 13;
    busyPercent_ = calm_ ? 12 : density < 17 ? 30 : 60;
    // A planted run makes no random crossings, so only the plants raise faults.
    if (!options_.plant.isEmpty()) {
        awayStyle_ = true;
        calm_ = false;
        busyPercent_ = 0;
    }
    Step(QStringLiteral("%1 %% of the steps make a crossing%2")
             .arg(busyPercent_)
             .arg(calm_ ? QStringLiteral(", and none ends the table before a hand has ended")
                        : QString()));
    if (awayStyle_)
        Step(QStringLiteral("the player goes away (F1) once the hand is played"));
    if (spectator_)
        Step(QStringLiteral("a spectator's line: the client watches seat %1%2")
                 .arg(watchedSeat_)
                 .arg(endAfterHands_ ? QStringLiteral(", the table ends after %1 hands at the "
                                                      "earliest")
                                           .arg(endAfterHands_)
                                     : QString()));
    if (watchdogPasses_ > 0)
        Step(QStringLiteral("the silence watchdog's bound: %1 passes (about %2 ms)")
                 .arg(watchdogPasses_)
                 .arg(WatchdogMs()));
    Wait(Between(1500, 4000));
    // The loop stops on the step count, the client's end, the table's end, a stop request, a way
    // out once the proxy is gone, or maxSeconds.
    for (int i = 0; i < options_.steps && !clientEnded_ && !table_->Done() && !g_stop &&
                    !(proxyGone_ && out_) && clock_.elapsed() < options_.maxSeconds * 1000LL;
         ++i) {
        TakeStep();
        // A calm seed's player answers the table sooner.
        Wait(Chance(30) ? Between(0, 150) : Between(200, Calm() ? 1200 : 2500));
    }
    if (!clientEnded_) {
        Settle();
        FinishHand();
    }
    CheckSendButtonLines();
    JudgeSendButtonLines();
    EndClient();
    Wait(200);
    // Sanitizer logs are read only after the client has ended, since the leak report is written at
    // exit.
    CheckSanitizers();
    if (table_)
        result_.hands = int(table_->Hands().size());
    result_.details = Details();
    // The temporary directory is kept only when asked for and something failed.
    if (options_.keep && !result_.faults.isEmpty()) {
        dir_.setAutoRemove(false);
        result_.details += QStringLiteral("--- kept: %1 ---\n").arg(dir_.path());
    }
    if (x11_)
        x11_.reset();
    return result_;
}

void StopRuns()
{
    g_stop = 1;
}

bool RunsStopped()
{
    return g_stop != 0;
}

RunResult RunSeed(const RunOptions &options)
{
    // Each seed gets a new run object, so no state carries over from one seed to the next.
    CrossingsRun run(options);
    return run.Go();
}

} // namespace crossings
