#include "crossings_run.h"

#include "block_bytes.h"
#include "blocks.h"
#include "microsocks.h"
#include "socks5_proxy.h"
#include "table_emulator.h"
#include "table_game.h"
#include "test_lobby.h"
#include "trace_watch.h"
#include "wait.h"
#include "x11_session.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLatin1Char>
#include <QLatin1String>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <csignal>
#include <cstdio>

namespace crossings {
namespace {

const QString kLobbyCaption = QStringLiteral("Lobby X");
const QString kTableCaption = QStringLiteral("Table A");

// The lobby's requests.
constexpr std::uint32_t kConnect = 0x16;
constexpr std::uint32_t kClose = 0x303;
constexpr std::uint32_t kQuery = 0x465;
constexpr std::uint32_t kLeave = 0x400;

// A reconnection makes 21 attempts 3 s apart; the room is for a loaded machine.
constexpr qint64 kReconnectionBoundMs = 21 * 3000 + 60000;
// A login after the lobby's 0x16, with room for a loaded machine.
constexpr qint64 kLoginBoundMs = 30000;
// A connect begun before a way out can be accepted after it, on a loaded machine late.
constexpr qint64 kAcceptRoomMs = 3000;
// A play of the client's on its way to the table.
constexpr qint64 kHandRoomMs = 10000;
// A ready on its way to the table.
constexpr qint64 kReadyRoomMs = 15000;

// Timers that may run with no table: the chat's rate limit ends by itself.
const std::set<QString> kIdleItems{QStringLiteral("TimerChat")};

// A way out that no request or input of the run came before.
const QString kNoCause = QStringLiteral("the give-up, the watchdog or the server");

// Places on the 1024x768 table (tests/app/x11_session.h has the buttons).
const QPoint kBare(300, 330);
// The last-trick button: 62x25, right-aligned 10 from the edge, two heights above the location
// strip (Top 654).
const QPoint kLastTrickButton(952 + 31, 604 + 12);

volatile std::sig_atomic_t g_stop = 0;

class CrossingsRun final : public QObject
{
public:
    explicit CrossingsRun(const RunOptions &options) : options_(options), random_(options.seed) {}

    RunResult Go();

private:
    // --- Set-up ---
    bool SetUp();
    bool NewTable();
    peers::TableGame::Options TableOptions();
    QString Line() const;

    // --- Steps ---
    void TakeStep();
    void InputStep();
    void PlayAlong();
    void RestoreTable();
    bool Press(QPoint at, const QString &control, int hoverPicture, const QString &what);
    void LobbyStep();
    void ServerStep();
    void ProxyStep();
    void Step(const QString &what);
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool Chance(int percent) { return Pick(100) < percent; }
    void Wait(int ms);
    void Post(std::uint32_t message);
    void ConnectAgain();
    void EndTimedFaults();

    // --- Input ---
    std::optional<QPoint> Table();
    void ClickTable(QPoint at, int button, const QString &what);
    void ClickDialog();
    void Key(const char *key);

    // --- Checks ---
    void Poll();
    void OnTrace(const TraceLine &line);
    void OnAccepted(int connection);
    void OnReceived(int connection, const QByteArray &block);
    void OnWritten(const QByteArray &block);
    void BombAmbush();
    void ReadyAmbush();
    void CheckOnShow(const TraceLine &line);
    void CheckHands();
    void CheckProxySessions();
    void CheckAfterDeparture(const TraceLine &line);
    void CheckResult(const TraceLine &line);
    void CheckClient();
    void CheckSanitizers();
    void Fault(const QString &what);
    void Settle();
    void EndClient();
    QString Details() const;

    RunOptions options_;
    std::mt19937 random_;
    RunResult result_;
    QElapsedTimer clock_;
    QTemporaryDir dir_;
    QString tracePath_;
    std::unique_ptr<TraceWatch> trace_;
    std::unique_ptr<peers::TestLobby> lobby_;
    std::unique_ptr<peers::TableEmulator> table_; // one emulator, a fresh table per 0x16
    std::unique_ptr<app_test::X11Session> x11_;
    std::unique_ptr<peers::MicroSocks> proxy_;
    std::unique_ptr<peers::Socks5Proxy> testProxy_; // the scripted proxy, with faults on demand
    peers::ProxyScript proxyScript_;                // its script without a fault
    qint64 proxyFaultUntil_ = -1;
    std::size_t proxySessionsChecked_ = 0;
    QStringList tableLog_;
    quint16 port_ = 0;
    int session_ = 0;
    int tableErrorsSeen_ = 0;

    // What the run knows of the client, from the trace and the peers.
    bool out_ = false;       // a way out cleared the table; no 0x16 since
    int outConnections_ = 0; // the table's connections at the way out
    qint64 outSince_ = 0;
    int lastConnection_ = 0;    // the table's connection whose first block was seen
    std::set<int> loggedIn_;    // connections that began with a login or a reconnection
    bool seated_ = false;       // logged in at the current table (no way out, no 0x16 since)
    bool reconnecting_ = false; // the link went down under a seated client
    qint64 reconnectingSince_ = 0;
    int boxesInReconnection_ = 0;
    int reconnectionsSeen_ = 0;
    int leavesThisTable_ = 0;
    bool connectPending_ = false; // a 0x16 posted during a way out, before it cleared the table
    bool awaitingLogin_ = false;  // a 0x16 was posted; a login is to follow
    qint64 awaitingLoginSince_ = 0;
    bool clientEnded_ = false;
    bool proxyGone_ = false; // the proxy stopped for good: the client is to give up
    bool ending_ = false;    // the run ends the client itself
    QString designedEnd_;
    QString lastCause_ = kNoCause;      // the request or input that came last
    QString outCause_;                  // what the last way out came from, as far as the run knows
    int reconnectFaultConnection_ = -1; // a 28 in place of a login was seen on it
    int beforeLoginConnection_ = -1;    // a block before the login was seen on it
    // The client went back to a table it had left: what follows in this seed comes from that.
    bool reconnectedInPlaceOfLogin_ = false;
    bool reconnectSent_ = false;   // a 28 has reached the server on a link of a table
    bool serverDelayed_ = false;   // this table was silent or late: its phase lags the blocks
    std::size_t bombsWritten_ = 0; // bombs of the hand in the last block written
    bool departed_ = false;        // the table lost a player and the client said so
    qint64 readyPressAt_ = -1;     // the start press in the last card's wait
    int readyPressReconnections_ = 0;
    struct PendingHand
    {
        int tag = 0;
        std::vector<int> values;
        qint64 readAt = 0;
    };
    std::vector<PendingHand> pendingHands_; // the client's hands still to be matched
    std::set<int> resultsChecked_;          // tags of result blocks checked
    std::map<QString, int> pictures_;       // "control\tpicture" -> times the trace showed it
    int busyPercent_ = 30;                  // steps that make a crossing, not play along
    bool awayStyle_ = false;                // the player goes away (F1) and lets the client play
    // Faults on a timer: they end by themselves.
    qint64 unreachableUntil_ = -1;
    qint64 silentUntil_ = -1;
    qint64 lateUntil_ = -1;
};

// --- Set-up ---

QString CrossingsRun::Line() const
{
    QStringList fields{QStringLiteral("crossing"), QStringLiteral("Cr0ss-cred"),
                       QStringLiteral("127.0.0.1"), QString::number(port_),
                       QStringLiteral("一号桌")};
    if (proxy_ || testProxy_)
        fields << QStringLiteral("5") << QStringLiteral("127.0.0.1")
               << QString::number(proxy_ ? proxy_->Port() : testProxy_->Port())
               << QStringLiteral("cruser") << QStringLiteral("Pr0xy-pw");
    else
        fields << QStringLiteral("0") << QString() << QString() << QString() << QString();
    fields << QStringLiteral("1") << kLobbyCaption << kTableCaption;
    return fields.join(QLatin1Char('$')) + QLatin1Char('$');
}

peers::TableGame::Options CrossingsRun::TableOptions()
{
    peers::TableGame::Options o;
    o.seed = options_.seed * 31 + std::uint32_t(session_);
    o.localSeat = Pick(4);
    o.reconnectTag = std::uint16_t(0x5a3c ^ (o.seed & 0xFFFF));
    ++session_;
    Step(QStringLiteral("table %1: seed %2, seat %3").arg(session_).arg(o.seed).arg(o.localSeat));
    return o;
}

bool CrossingsRun::NewTable()
{
    peers::TableEmulator::Options o;
    o.game = TableOptions();
    o.delayMs = Between(80, 400);
    o.turnSeconds = std::array{3, 5, 20}[std::size_t(Pick(3))];
    o.autoStart = Chance(50);
    o.stepTags = true;
    table_ = std::make_unique<peers::TableEmulator>(o);
    table_->SetLog([this](const QString &l) {
        tableLog_ << QStringLiteral("%1 ms [table] %2").arg(clock_.elapsed()).arg(l);
        if (tableLog_.size() > 400)
            tableLog_.removeFirst();
    });
    table_->onAccepted = [this](int c) { OnAccepted(c); };
    table_->onReceived = [this](int c, const QByteArray &b) { OnReceived(c, b); };
    table_->onWritten = [this](const QByteArray &b) { OnWritten(b); };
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
    if (options_.input && app_test::X11Session::MissingTool().isEmpty()) {
        x11_ = std::make_unique<app_test::X11Session>(QStringLiteral("crossings"));
        if (!x11_->Start()) {
            result_.details = x11_->Failures().join(QLatin1Char('\n'));
            return false;
        }
    }
    // A third of the seeds go through a real SOCKS5 server, a sixth through the scripted one.
    const int way = Pick(6);
    if (way < 2 && !peers::MicroSocks::Program().isEmpty()) {
        proxy_ = std::make_unique<peers::MicroSocks>();
        if (!proxy_->Start(QStringLiteral("cruser"), QStringLiteral("Pr0xy-pw"))) {
            result_.details = QStringLiteral("microsocks did not start");
            return false;
        }
    } else if (way == 2) {
        testProxy_ = std::make_unique<peers::Socks5Proxy>();
        proxyScript_.user = "cruser";
        proxyScript_.password = "Pr0xy-pw";
        testProxy_->SetScript(proxyScript_);
        if (!testProxy_->Listen()) {
            result_.details = QStringLiteral("the scripted proxy cannot listen");
            return false;
        }
    }
    if (!NewTable())
        return false;
    lobby_ = std::make_unique<peers::TestLobby>(dir_.filePath(QStringLiteral("run")));
    if (!lobby_->Listen(kLobbyCaption))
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
    if (x11_) {
        env.emplace_back(QStringLiteral("DISPLAY"), x11_->Display());
        env.emplace_back(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        env.emplace_back(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    Step(QStringLiteral("the lobby starts the client%1%2")
             .arg(proxy_       ? QStringLiteral(" through microsocks")
                  : testProxy_ ? QStringLiteral(" through the scripted proxy")
                               : QString())
             .arg(x11_ ? QString() : QStringLiteral(" (no X: no input)")));
    if (!lobby_->StartClientWithArguments(options_.client, {Line()}, env))
        return false;
    connect(lobby_->Client(), &QProcess::finished, this, [this] { clientEnded_ = true; });
    return true;
}

// --- Steps ---

void CrossingsRun::Step(const QString &what)
{
    const QString line = QStringLiteral("%1 ms %2").arg(clock_.elapsed()).arg(what);
    result_.steps << line;
    if (options_.verbose)
        std::printf("  %s\n", line.toUtf8().constData());
}

void CrossingsRun::Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        peers::RunEventsFor(std::min<qint64>(50, std::max<qint64>(0, ms - t.elapsed())));
        Poll();
    } while (t.elapsed() < ms && !clientEnded_ && !g_stop);
}

void CrossingsRun::Post(std::uint32_t message)
{
    Step(QStringLiteral("lobby posts 0x%1").arg(message, 0, 16));
    if (message == kConnect) {
        // The next table: a fresh one at the next login. After a way out anything may reach
        // the server from now on; during one, once that way out is over.
        table_->NewTableAtNextLogin(TableOptions());
        departed_ = false;
        seated_ = false;
        if (out_)
            out_ = false;
        else
            connectPending_ = true;
        awaitingLogin_ = true;
        awaitingLoginSince_ = clock_.elapsed();
    }
    if (!lobby_->PostToWindow(kTableCaption, message))
        Step(QStringLiteral("(no table window to post to)"));
}

void CrossingsRun::EndTimedFaults()
{
    const qint64 now = clock_.elapsed();
    if (unreachableUntil_ >= 0 && now >= unreachableUntil_) {
        unreachableUntil_ = -1;
        Step(QStringLiteral("server reachable again"));
        if (!table_->SetUnreachable(false))
            Fault(QStringLiteral("the table cannot listen on its port again"));
    }
    if (silentUntil_ >= 0 && now >= silentUntil_) {
        silentUntil_ = -1;
        Step(QStringLiteral("server answers again"));
        table_->SetSilent(false);
    }
    if (proxyFaultUntil_ >= 0 && now >= proxyFaultUntil_) {
        proxyFaultUntil_ = -1;
        Step(QStringLiteral("the scripted proxy relays without faults again"));
        testProxy_->SetScript(proxyScript_);
    }
    if (lateUntil_ >= 0 && now >= lateUntil_) {
        lateUntil_ = -1;
        Step(QStringLiteral("server answers on time again"));
        table_->SetLateMs(0);
    }
}

void CrossingsRun::TakeStep()
{
    // Between the crossings the player plays along, so that hands reach their results.
    if (x11_ && !out_ && !Chance(busyPercent_)) {
        PlayAlong();
        return;
    }
    const int what = Pick(100);
    if (what < 40 && x11_)
        InputStep();
    else if (what < 65 || out_)
        LobbyStep();
    else
        ServerStep();
}

void CrossingsRun::PlayAlong()
{
    // What a player does when the table waits for him, read from the table's side: the start
    // button, a claim answer, or the hint and then the play (the pass when it finds nothing).
    if (!table_ || table_->Done())
        return;
    const peers::TableGame &game = table_->Game();
    const bool mine = game.Turn() == game.LocalSeat();
    if (!Table() && !out_ && !awayStyle_ && Chance(60)) {
        RestoreTable();
        return;
    }
    switch (game.CurrentPhase()) {
    case peers::TableGame::Phase::Over:
        // The table lost a player: the lobby looks, the notice's OK, or the lobby takes the
        // player away.
        if (departed_ && Chance(40))
            Post(kQuery);
        else if (Chance(50))
            ClickDialog();
        else
            Post(kLeave);
        break;
    case peers::TableGame::Phase::WaitingReady:
        if (!game.LocalReady() && readyPressAt_ < 0)
            ClickTable(app_test::kStartButton, 1, QStringLiteral("start (the table waits)"));
        break;
    case peers::TableGame::Phase::Claiming:
        if (mine) {
            if (Chance(50))
                Press(app_test::kClaimButton, QStringLiteral("btnJiaofen(0)"), 213,
                      QStringLiteral("claim (the claim turn)"));
            else
                Press(app_test::kDeclineButton, QStringLiteral("btnJiaofen(1)"), 215,
                      QStringLiteral("decline (the claim turn)"));
        }
        break;
    case peers::TableGame::Phase::Playing:
        if (awayStyle_) {
            if (Table())
                Key("F1");
        } else if (mine) {
            Press(app_test::kHintButton, QStringLiteral("Operation(1)"), 182,
                  QStringLiteral("hint (the play turn)"));
            Wait(Between(0, 400));
            // Now and then the last trick's view first (its return comes 2 s later).
            if (Chance(10))
                ClickTable(kLastTrickButton, 1, QStringLiteral("last trick (the play turn)"));
            if (Chance(10))
                Press(app_test::kPassButton, QStringLiteral("Operation(2)"), 185,
                      QStringLiteral("pass (the play turn)"));
            else if (Chance(70))
                Press(app_test::kPlayButton, QStringLiteral("Operation(0)"), 179,
                      QStringLiteral("play (the play turn)"));
            else
                ClickTable(kBare, 3, QStringLiteral("play with the right button (the play turn)"));
        }
        break;
    default:
        break;
    }
}

void CrossingsRun::InputStep()
{
    static const std::array<std::pair<QPoint, const char *>, 8> kButtons{{
        {app_test::kStartButton, "start"},
        {app_test::kPlayButton, "play"},
        {app_test::kHintButton, "hint"},
        {app_test::kPassButton, "pass"},
        {app_test::kClaimButton, "claim"},
        {app_test::kDeclineButton, "decline"},
        {kLastTrickButton, "last trick"},
        {app_test::kScoreBoardButton, "score board"},
    }};
    switch (Pick(10)) {
    case 0:
    case 1: {
        const auto &b = kButtons[std::size_t(Pick(int(kButtons.size())))];
        ClickTable(b.first, 1, QString::fromLatin1(b.second));
        break;
    }
    case 2:
    case 3: {
        const int card = Pick(12);
        ClickTable(app_test::HandCard(card), Chance(20) ? 3 : 1,
                   QStringLiteral("card %1").arg(card));
        break;
    }
    case 4:
        ClickTable(kBare, 3, QStringLiteral("right click on the table"));
        break;
    case 5: {
        // A play in a row: cards raised, then the play or the right button at once.
        const int n = Between(1, 3);
        for (int i = 0; i < n; ++i)
            ClickTable(app_test::HandCard(Pick(12)), 1, QStringLiteral("card"));
        ClickTable(Chance(50) ? app_test::kPlayButton : kBare, Chance(50) ? 1 : 3,
                   QStringLiteral("play at once"));
        break;
    }
    case 6:
        Key(Chance(30) ? "F1" : "Escape");
        break;
    case 7:
    case 8:
        ClickDialog();
        break;
    default:
        RestoreTable();
        break;
    }
}

bool CrossingsRun::Press(QPoint at, const QString &control, int hoverPicture, const QString &what)
{
    // As a player does: the pointer goes to the button, and the click comes once the client
    // shows the button under it (its hover picture); from a bare spot first, which gives a
    // highlighted button its normal picture back.
    const auto origin = Table();
    if (!origin) {
        Step(QStringLiteral("(%1: the table is not on show)").arg(what));
        return false;
    }
    const QString key = control + QLatin1Char('\t') + QString::number(hoverPicture);
    for (int attempt = 0; attempt < 3; ++attempt) {
        x11_->MoveTo(*origin + (attempt % 2 ? QPoint(760, 140) : QPoint(230, 140)));
        Wait(80);
        const int before = pictures_[key];
        x11_->MoveTo(*origin + at);
        QElapsedTimer t;
        t.start();
        while (pictures_[key] == before && t.elapsed() < 800 && !clientEnded_)
            Wait(30);
        if (pictures_[key] != before) {
            Step(QStringLiteral("left click: %1").arg(what));
            x11_->Click(*origin + at, 1);
            return true;
        }
    }
    Step(QStringLiteral("(%1: the button never came under the pointer)").arg(what));
    return false;
}

void CrossingsRun::RestoreTable()
{
    if (!x11_)
        return;
    // The player brings the table back (from away mode or from the lobby).
    const auto found = x11_->RunList({QStringLiteral("search"), QStringLiteral("--name"),
                                      QStringLiteral("^%1( — .*)?$").arg(kTableCaption)});
    if (found && !found->isEmpty()) {
        Step(QStringLiteral("the player brings the table window back"));
        x11_->RunList({QStringLiteral("windowactivate"), found->section(QLatin1Char('\n'), 0, 0)});
    }
}

void CrossingsRun::LobbyStep()
{
    const int what = Pick(10);
    if (out_) {
        // Mostly the next table; sometimes another request first.
        if (what < 6) {
            ConnectAgain();
            return;
        }
    }
    switch (what) {
    case 0:
        Post(kClose);
        break;
    case 1:
        Post(kLeave);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        Post(kQuery);
        break;
    case 6: {
        // Two requests at once: the second lands inside the first one's wait.
        const std::uint32_t first = Chance(50) ? kLeave : kClose;
        Post(first);
        Wait(Between(0, 500));
        // The lobby asks for the next table only once it was told the table closed: after a
        // leave request (which always leaves), not after a close request (which may be
        // refused while a game runs).
        const std::uint32_t second = std::array{kLeave, kClose, first == kLeave ? kConnect : kQuery,
                                                kQuery}[std::size_t(Pick(4))];
        if (second == kConnect)
            ConnectAgain();
        else
            Post(second);
        break;
    }
    case 7:
        // A leave while the player acts.
        Post(kLeave);
        if (x11_)
            ClickTable(app_test::kPlayButton, 1, QStringLiteral("play"));
        break;
    default:
        if (out_)
            ConnectAgain();
        else
            Post(kQuery);
        break;
    }
}

void CrossingsRun::ConnectAgain()
{
    Post(kConnect);
}

void CrossingsRun::ProxyStep()
{
    if (testProxy_) {
        static const std::array<const char *, 11> kFaults{
            "late-greeting",   "late-auth",     "late-connect", "unreachable-late",
            "connect-refused", "eof-greeting",  "eof-connect",  "silent-connect",
            "silent-auth",     "split-replies", "join"};
        const QString name = QString::fromLatin1(kFaults[std::size_t(Pick(int(kFaults.size())))]);
        peers::ProxyScript script = proxyScript_;
        if (name == QLatin1String("split-replies"))
            script.splitBytes = 1;
        else
            peers::ApplyProxyFault(name, &script);
        script.lateMs = Between(500, 6000);
        const int ms = std::array{2000, 6000, 15000}[std::size_t(Pick(3))];
        Step(QStringLiteral("the scripted proxy: %1 (late %2 ms) for %3 ms")
                 .arg(name)
                 .arg(script.lateMs)
                 .arg(ms));
        testProxy_->SetScript(script);
        proxyFaultUntil_ = clock_.elapsed() + ms;
        // A fault shows on the next connection through the proxy.
        if (Chance(60))
            table_->DropNow();
        return;
    }
    // microsocks has no faults of its own but those its server gives it: with the server
    // unreachable behind it, it refuses the connect request; gone, the client's connects to it
    // are refused. The scripted proxy (peers::Socks5Proxy) answers late, refuses and fails at
    // each stage on demand: a seed that runs through it takes those faults here.
    if (options_.longOutages && Chance(25)) {
        Step(QStringLiteral("the proxy goes away for good"));
        proxy_->Stop();
        proxyGone_ = true;
        return;
    }
    const int ms = std::array{1500, 4000, 9000}[std::size_t(Pick(3))];
    Step(QStringLiteral("the proxy refuses connect requests for %1 ms (its server is "
                        "unreachable)")
             .arg(ms));
    table_->SetUnreachable(true);
    unreachableUntil_ = clock_.elapsed() + ms;
}

void CrossingsRun::ServerStep()
{
    if (!table_ || table_->Done())
        return;
    if ((proxy_ || testProxy_) && !proxyGone_ && Chance(testProxy_ ? 45 : 20)) {
        ProxyStep();
        return;
    }
    const int seat = table_->Game().LocalSeat();
    switch (Pick(13)) {
    case 0:
    case 1:
        Step(QStringLiteral("server drops the link"));
        table_->DropNow();
        break;
    case 2:
    case 3: {
        const int ms = options_.longOutages && Chance(25)
                           ? Between(66000, 80000)
                           : std::array{1500, 4000, 9000}[std::size_t(Pick(3))];
        Step(QStringLiteral("server unreachable for %1 ms").arg(ms));
        table_->SetUnreachable(true);
        unreachableUntil_ = clock_.elapsed() + ms;
        break;
    }
    case 4: {
        const int ms = Between(500, 6000);
        Step(QStringLiteral("server silent for %1 ms").arg(ms));
        table_->SetSilent(true);
        serverDelayed_ = true;
        silentUntil_ = clock_.elapsed() + ms;
        break;
    }
    case 5: {
        const int ms = Between(100, 3500);
        Step(QStringLiteral("server answers %1 ms late for a while").arg(ms));
        table_->SetLateMs(ms);
        serverDelayed_ = true;
        lateUntil_ = clock_.elapsed() + Between(2000, 10000);
        break;
    }
    case 6:
    case 7:
        Step(QStringLiteral("server notice (22)"));
        table_->Game().SendNotice(QStringLiteral("系统通知：本桌将在下一局后维护。"));
        break;
    case 8:
        // A table that loses a player deals no more: rarer than the rest.
        if (Chance(50)) {
            Step(QStringLiteral("a computer seat leaves (21)"));
            table_->Game().SendDeparture((seat + 1 + Pick(3)) % 4);
        } else {
            Step(QStringLiteral("a seat is short of coins (16)"));
            table_->Game().SendShortage(Chance(50) ? seat : (seat + 2) % 4);
        }
        break;
    default:
        // Mostly nothing from the server: the hand goes on.
        Step(QStringLiteral("the hand goes on"));
        break;
    }
}

// --- Input ---

std::optional<QPoint> CrossingsRun::Table()
{
    if (!x11_)
        return std::nullopt;
    const qulonglong w = x11_->Window(kTableCaption);
    if (!w)
        return std::nullopt;
    return x11_->Origin(w);
}

void CrossingsRun::ClickTable(QPoint at, int button, const QString &what)
{
    const auto origin = Table();
    if (!origin) {
        Step(QStringLiteral("(%1: the table is not on show)").arg(what));
        return;
    }
    Step(QStringLiteral("%1 click: %2")
             .arg(button == 3 ? QStringLiteral("right") : QStringLiteral("left"), what));
    x11_->Click(*origin + at, button);
}

void CrossingsRun::ClickDialog()
{
    if (!x11_ || !lobby_->Client())
        return;
    // Any window of the client but the table: the exit dialog, the notice, the chooser, ...
    const auto found =
        x11_->RunList({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--pid"), QString::number(lobby_->Client()->processId())});
    if (!found || found->isEmpty()) {
        Step(QStringLiteral("(no dialog on show)"));
        return;
    }
    const qulonglong table = x11_->Window(kTableCaption);
    std::vector<qulonglong> dialogs;
    for (const QString &w : found->split(QLatin1Char('\n')))
        if (w.toULongLong() && w.toULongLong() != table)
            dialogs.push_back(w.toULongLong());
    if (dialogs.empty()) {
        Step(QStringLiteral("(no dialog on show)"));
        return;
    }
    const qulonglong w = dialogs[std::size_t(Pick(int(dialogs.size())))];
    const auto name = x11_->RunList({QStringLiteral("getwindowname"), QString::number(w)});
    const auto geometry = x11_->RunList(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(w)});
    int width = 0, height = 0;
    for (const QString &l : geometry.value_or(QString()).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("WIDTH=")))
            width = l.mid(6).toInt();
        else if (l.startsWith(QLatin1String("HEIGHT=")))
            height = l.mid(7).toInt();
    }
    if (width < 4 || height < 4)
        return;
    const QString title = name.value_or(QString());
    // The exit dialog's leave button half the time; anywhere in the window otherwise (its
    // other buttons, the notice's OK and Cancel, the chooser's readings).
    const QPoint at = title.startsWith(QStringLiteral("退出")) && Chance(50)
                          ? app_test::kLeaveButton
                          : QPoint(Between(2, width - 2), Between(2, height - 2));
    Step(QStringLiteral("click in dialog \"%1\" at %2,%3").arg(title).arg(at.x()).arg(at.y()));
    lastCause_ = QStringLiteral("a click in \"%1\"").arg(title.section(QStringLiteral(" —"), 0, 0));
    x11_->Click(x11_->Origin(w) + at, 1);
}

void CrossingsRun::Key(const char *key)
{
    if (!x11_)
        return;
    if (!Table()) {
        Step(QStringLiteral("(key %1: the table is not on show)").arg(QLatin1String(key)));
        return;
    }
    Step(QStringLiteral("key %1").arg(QLatin1String(key)));
    lastCause_ = QStringLiteral("key ") + QLatin1String(key);
    x11_->Key(key);
}

// --- Checks ---

void CrossingsRun::Fault(const QString &what)
{
    if (reconnectedInPlaceOfLogin_ &&
        (what.startsWith(QLatin1String("the table refused the client")) ||
         what.startsWith(QLatin1String("no login reached")) ||
         what.startsWith(QLatin1String("a reconnection has not ended")))) {
        Step(QStringLiteral("(after the reconnection in place of a login) ") + what);
        return;
    }
    const QString line = QStringLiteral("%1 ms %2").arg(clock_.elapsed()).arg(what);
    if (result_.faults.contains(line))
        return;
    result_.faults << line;
    // The same fault at other moments, seats or tags is one kind.
    QString kind = what.left(300);
    kind.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("#"));
    if (!result_.kinds.contains(kind))
        result_.kinds << kind;
    result_.steps << QStringLiteral("%1 ms FAULT: %2").arg(clock_.elapsed()).arg(what);
    // What the client said just before, for the report.
    if (trace_)
        for (const QString &l : trace_->LastLines(40))
            if (!l.contains(QLatin1String("\tfile\t")) && !l.contains(QLatin1String("\tsound\t")))
                result_.steps << QStringLiteral("        | ") + l;
    if (options_.verbose)
        std::printf("  FAULT %s\n", line.toUtf8().constData());
}

void CrossingsRun::OnAccepted(int connection)
{
    if (!out_)
        return;
    // A connect the client began before the way out may still be taken just after it.
    if (clock_.elapsed() - outSince_ < kAcceptRoomMs)
        Step(QStringLiteral("(a connection to the table just after the way out: %1)")
                 .arg(connection));
    else
        Fault(QStringLiteral("the client connected to the server %1 s after a way out, before the "
                             "lobby's next 0x16")
                  .arg((clock_.elapsed() - outSince_) / 1000));
}

void CrossingsRun::OnWritten(const QByteArray &block)
{
    const int tag = peers::ByteAt(block, 260) | peers::ByteAt(block, 261) << 8;
    const auto *w = table_->WrittenWithTag(tag);
    if (!w)
        return;
    const std::size_t bombs = w->bombs.size();
    const bool bomb = bombs > bombsWritten_;
    bombsWritten_ = w->instruction == 1 ? 0 : bombs;
    // A bomb that gives the client its turn: a play made inside the bomb's display is to be
    // judged against the bomb.
    const int localBit = 1 << table_->Game().LocalSeat();
    if (bomb && w->instruction == 6 && peers::ByteAt(block, 11) == localBit && x11_ && !awayStyle_)
        QTimer::singleShot(0, this, [this] { BombAmbush(); });
}

void CrossingsRun::BombAmbush()
{
    const auto origin = Table();
    if (!origin)
        return;
    // One card raised, then the right button (which plays) again and again through the
    // bomb's display and the opening of the turn.
    const int card = Pick(12);
    Step(QStringLiteral("a bomb gives the client its turn: card %1 raised, right clicks through "
                        "the bomb's display")
             .arg(card));
    x11_->Click(*origin + app_test::HandCard(card), 1);
    x11_->MoveTo(*origin + kBare);
    x11_->RunList({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("20"),
                   QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("3")});
}

void CrossingsRun::ReadyAmbush()
{
    const auto origin = Table();
    if (!origin || readyPressAt_ >= 0)
        return;
    Step(QStringLiteral("the client played the last card: left click on start during its wait"));
    x11_->Click(*origin + app_test::kStartButton, 1);
    readyPressAt_ = clock_.elapsed();
    readyPressReconnections_ = table_->Reconnections();
}

void CrossingsRun::OnReceived(int connection, const QByteArray &block)
{
    const int instruction = peers::InstructionOf(block);
    const bool first = connection != lastConnection_;
    lastConnection_ = connection;
    if (first) {
        // Once the client has reconnected, its login stays a reconnect block for the rest of
        // the run: the login of a later table is a 28.
        const bool designedLogin = instruction == 28 && awaitingLogin_ && reconnectSent_;
        if (instruction == 28 && !awaitingLogin_ && !out_)
            reconnectSent_ = true;
        if (instruction == 18 || designedLogin) {
            awaitingLogin_ = false;
            leavesThisTable_ = 0;
            serverDelayed_ = silentUntil_ >= 0 || lateUntil_ >= 0;
        }
        if (instruction == 28 && (awaitingLogin_ || out_))
            reconnectFaultConnection_ = connection;
        if (instruction == 28 && awaitingLogin_) {
            Fault(
                QStringLiteral("a reconnection (28) in place of the login after the lobby's 0x16, "
                               "on connection %1")
                    .arg(connection));
            reconnectedInPlaceOfLogin_ = true;
        }
        if (instruction == 18 || instruction == 28) {
            loggedIn_.insert(connection);
            seated_ = true;
        } else {
            beforeLoginConnection_ = connection;
            Fault(QStringLiteral("%1 reached the server before the login on connection %2")
                      .arg(instruction == 16 ? QStringLiteral("the leave block (16)")
                                             : QStringLiteral("instruction %1").arg(instruction))
                      .arg(connection));
        }
    }
    if (out_ && connection > outConnections_)
        Fault(QStringLiteral("instruction %1 reached the server after a way out, on a new "
                             "connection %2, before the lobby's next 0x16")
                  .arg(instruction)
                  .arg(connection));
    // The ready and the leave block have the same bytes: only a table that answers at once
    // tells them apart by its phase.
    if (instruction == 16 && table_ && !serverDelayed_ &&
        table_->Game().CurrentPhase() != peers::TableGame::Phase::WaitingReady &&
        ++leavesThisTable_ == 2)
        Fault(QStringLiteral("a second leave block (16) reached the server"));
}

void CrossingsRun::CheckOnShow(const TraceLine &line)
{
    QStringList left;
    for (const QString &item : line.fields.mid(1))
        if (!kIdleItems.count(item))
            left << item;
    if (!left.isEmpty())
        Fault(QStringLiteral("after a way out (%1; last: %2) still running or on show: %3")
                  .arg(line.fields.value(0), outCause_, left.join(QLatin1Char(' '))));
}

QString Cards(const std::vector<int> &values)
{
    QStringList t;
    for (const int v : values)
        t << QString::number(v);
    return t.join(QLatin1Char(' '));
}

void CrossingsRun::CheckAfterDeparture(const TraceLine &line)
{
    // A table that lost a player has no hand: no claim buttons, no alarm light.
    QStringList left;
    for (const QString &item : line.fields.mid(1))
        if (item.startsWith(QLatin1String("btnJiaofen")) || item == QLatin1String("ucAlarm"))
            left << item;
    if (!left.isEmpty())
        Fault(QStringLiteral("after a departure (21 or 16) still on show: ") +
              left.join(QLatin1Char(' ')));
}

void CrossingsRun::CheckProxySessions()
{
    // Before the tunnel stands the client writes the three requests of the handshake and
    // nothing else.
    if (!testProxy_)
        return;
    const auto &sessions = testProxy_->Sessions();
    for (; proxySessionsChecked_ < sessions.size(); ++proxySessionsChecked_) {
        const peers::ProxySession &p = *sessions[proxySessionsChecked_];
        if (!p.tunnelUp && !p.clientClosed)
            return; // under way: looked at again
        const qsizetype handshake =
            p.greeting.size() + p.authRequest.size() + p.connectRequest.size();
        if (p.beforeTunnel.size() > handshake)
            Fault(QStringLiteral("%1 bytes beside the handshake were written into proxy "
                                 "session %2 before its tunnel stood")
                      .arg(p.beforeTunnel.size() - handshake)
                      .arg(p.index));
    }
}

void CrossingsRun::CheckHands()
{
    // The client's hand after a block is the table's hand when it wrote that block, or, when
    // the client played meanwhile, the table's hand at a later block. A play on its way to the
    // table leaves the check waiting, with room for a loaded machine.
    std::vector<PendingHand> still;
    for (PendingHand &h : pendingHands_) {
        const auto *at = table_->WrittenWithTag(h.tag);
        if (!at) {
            Fault(QStringLiteral("the client traced its hand after a block with tag %1, which "
                                 "the table never wrote")
                      .arg(h.tag));
            continue;
        }
        // The deal's cards fly in after its block and the bottom cards may come meanwhile:
        // the hand is judged after every play report.
        if (at->instruction != 6)
            continue;
        bool matched = false;
        for (int t = h.tag; t <= table_->LastTagWritten() && !matched; ++t)
            if (const auto *w = table_->WrittenWithTag(t)) {
                std::vector<CardValue> hand = w->hand;
                if (options_.plant == QLatin1String("hand") && !hand.empty())
                    hand.erase(hand.begin());
                matched = hand == std::vector<CardValue>(h.values.begin(), h.values.end());
            }
        if (matched) {
            ++result_.handChecks;
            continue;
        }
        if (clock_.elapsed() - h.readAt < kHandRoomMs) {
            // At the end a hand too young to judge is left unjudged.
            if (!ending_)
                still.push_back(std::move(h));
            continue;
        }
        Fault(QStringLiteral("the client's hand after block %1 (instruction %2) is [%3]; the "
                             "table's was [%4]")
                  .arg(h.tag)
                  .arg(at->instruction)
                  .arg(Cards(h.values))
                  .arg(Cards(std::vector<int>(at->hand.begin(), at->hand.end()))));
    }
    pendingHands_ = std::move(still);
}

void CrossingsRun::CheckResult(const TraceLine &line)
{
    const int tag = line.fields.value(0).toInt();
    const auto *w = table_->WrittenWithTag(tag);
    if (!w || w->instruction != 9 || !resultsChecked_.insert(tag).second)
        return;
    // The client's own last card ended the hand: its play operation waits while the results
    // come, and a press of the start button offered then is to be taken.
    if (w->hand.empty() && x11_ && !awayStyle_ && !out_)
        QTimer::singleShot(0, this, [this] { ReadyAmbush(); });
    const int multiplier = line.fields.value(1).toInt();
    std::vector<int> bombs;
    for (const QString &b : line.fields.mid(2))
        bombs.push_back(b.toInt());
    std::sort(bombs.begin(), bombs.end());
    ++result_.resultChecks;
    const int tableMultiplier = w->multiplier + (options_.plant == QLatin1String("result"));
    if (multiplier != tableMultiplier || bombs != w->bombs)
        Fault(QStringLiteral("at the result (block %1) the client has multiplier %2 and bombs "
                             "[%3]; the table has %4 and [%5]")
                  .arg(tag)
                  .arg(multiplier)
                  .arg(Cards(bombs))
                  .arg(tableMultiplier)
                  .arg(Cards(w->bombs)));
}

void CrossingsRun::OnTrace(const TraceLine &line)
{
    if (line.kind == QLatin1String("wayout")) {
        ++result_.wayOuts;
        outCause_ =
            lastCause_ + (reconnecting_ ? QStringLiteral(", during a reconnection") : QString());
        lastCause_ = kNoCause;
        // A 0x16 that came during this way out runs after it: the client may connect then.
        out_ = !connectPending_;
        if (connectPending_) {
            awaitingLogin_ = true;
            awaitingLoginSince_ = clock_.elapsed();
        }
        connectPending_ = false;
        reconnecting_ = false;
        seated_ = false;
        outConnections_ = table_ ? table_->CurrentConnection() : 0;
        outSince_ = clock_.elapsed();
        Step(QStringLiteral("(trace: a way out clears the table)"));
    } else if (line.kind == QLatin1String("onshow")) {
        if (out_)
            CheckOnShow(line);
        else if (departed_ && line.fields.value(0) == QLatin1String("query"))
            CheckAfterDeparture(line);
    } else if (line.kind == QLatin1String("msgbox")) {
        Step(QStringLiteral("(trace: message box \"%1\")").arg(line.fields.value(1)));
        if (out_)
            Fault(QStringLiteral("a message box after the way out: \"%1\"")
                      .arg(line.fields.value(1)));
        // A connect at the lobby's request that failed says so; the lobby asks again.
        if (awaitingLogin_ && !reconnecting_)
            awaitingLogin_ = false;
        if (reconnecting_ && ++boxesInReconnection_ == 2)
            Fault(QStringLiteral("a second message box in one reconnection: \"%1\"")
                      .arg(line.fields.value(1)));
    } else if (line.kind == QLatin1String("notice")) {
        departed_ =
            departed_ || (table_ && table_->Game().CurrentPhase() == peers::TableGame::Phase::Over);
        Step(QStringLiteral("(trace: notice \"%1\")").arg(line.fields.value(0)));
    } else if (line.kind == QLatin1String("hand")) {
        PendingHand h;
        h.tag = line.fields.value(0).toInt();
        for (const QString &v : line.fields.mid(1))
            h.values.push_back(v.toInt());
        std::sort(h.values.begin(), h.values.end());
        h.readAt = clock_.elapsed();
        pendingHands_.push_back(std::move(h));
    } else if (line.kind == QLatin1String("result")) {
        CheckResult(line);
    } else if (line.kind == QLatin1String("picture")) {
        ++pictures_[line.fields.value(0) + QLatin1Char('\t') + line.fields.value(1)];
    } else if (line.kind == QLatin1String("end")) {
        designedEnd_ = line.fields.value(0);
        Step(QStringLiteral("(trace: the client ends: %1)").arg(designedEnd_));
    } else if (line.kind == QLatin1String("lobby") && line.fields.value(0) == QLatin1String("in")) {
        Step(QStringLiteral("(trace: the client takes lobby 0x%1)")
                 .arg(line.fields.value(1).mid(2)));
        if (line.fields.value(1) == QLatin1String("0x400") ||
            line.fields.value(1) == QLatin1String("0x303"))
            lastCause_ = QStringLiteral("the lobby's ") + line.fields.value(1);
    }
}

void CrossingsRun::Poll()
{
    if (trace_)
        for (const TraceLine &l : trace_->NewLines())
            OnTrace(l);
    EndTimedFaults();
    if (table_) {
        // The link under a seated client went down: a reconnection is to follow and to end.
        const bool up = table_->LinkUp();
        // A table that lost a player (a departure, a shortage) is over: the client may close
        // the link itself and wait for the player at its notice.
        const bool over = table_->Game().CurrentPhase() == peers::TableGame::Phase::Over;
        if (!up && !out_ && !reconnecting_ && seated_ && !over) {
            reconnecting_ = true;
            reconnectingSince_ = clock_.elapsed();
            boxesInReconnection_ = 0;
            reconnectionsSeen_ = table_->Reconnections();
        }
        if (reconnecting_ && (table_->Reconnections() > reconnectionsSeen_ || up)) {
            reconnecting_ = false;
            ++result_.reconnections;
        }
        // A table that ended on an error answers nothing more: its own fault is the finding.
        if (table_->Done())
            reconnecting_ = awaitingLogin_ = false;
        if (reconnecting_ && clock_.elapsed() - reconnectingSince_ > kReconnectionBoundMs) {
            Fault(QStringLiteral("a reconnection has not ended %1 s after the link went down")
                      .arg((clock_.elapsed() - reconnectingSince_) / 1000));
            reconnecting_ = false;
        }
        // The server's own faults hold a login up; the wait for it starts when they end.
        if (table_->Unreachable() || silentUntil_ >= 0 || lateUntil_ >= 0 || proxyFaultUntil_ >= 0)
            awaitingLoginSince_ = clock_.elapsed();
        if (awaitingLogin_ && !out_ && !proxyGone_ &&
            clock_.elapsed() - awaitingLoginSince_ > kLoginBoundMs) {
            Fault(QStringLiteral("no login reached the server %1 s after the lobby's 0x16")
                      .arg(kLoginBoundMs / 1000));
            awaitingLogin_ = false;
        }
        CheckHands();
        CheckProxySessions();
        if (readyPressAt_ >= 0) {
            const bool moved = out_ || !table_->LinkUp() || table_->Done() ||
                               table_->Reconnections() != readyPressReconnections_;
            if (table_->Game().LocalReady() || moved) {
                readyPressAt_ = -1;
            } else if (clock_.elapsed() - readyPressAt_ > kReadyRoomMs) {
                Fault(QStringLiteral("the start press during the last card's wait sent no "
                                     "ready in %1 s")
                          .arg(kReadyRoomMs / 1000));
                readyPressAt_ = -1;
            }
        }
        const QStringList &errors = table_->Errors();
        for (; tableErrorsSeen_ < errors.size(); ++tableErrorsSeen_) {
            const QString &e = errors[tableErrorsSeen_];
            // A reconnection that should not have been made, or a block before the login, is
            // the fault; the table's refusal of its tag or its seat follows from it.
            if ((reconnectFaultConnection_ == table_->CurrentConnection() &&
                 e.startsWith(QLatin1String("a reconnection with tag"))) ||
                (beforeLoginConnection_ == table_->CurrentConnection() &&
                 e.contains(QLatin1String("names seat bit"))))
                Step(QStringLiteral("(the table refused it: %1)").arg(e));
            else
                Fault(QStringLiteral("the table refused the client: ") + e);
        }
    }
    CheckClient();
}

void CrossingsRun::CheckClient()
{
    if (!clientEnded_ || ending_ || !lobby_)
        return;
    ending_ = true;
    QProcess *p = lobby_->Client();
    const bool crashed = p->exitStatus() != QProcess::NormalExit;
    if (trace_)
        for (const TraceLine &l : trace_->NewLines())
            OnTrace(l);
    if (crashed || designedEnd_.isEmpty())
        Fault(QStringLiteral("the client ended without a designed end (%1 %2): %3")
                  .arg(crashed ? QStringLiteral("signal") : QStringLiteral("exit"))
                  .arg(p->exitCode())
                  .arg(QString::fromLocal8Bit(lobby_->ClientOutput()).trimmed().right(300)));
    else
        Step(QStringLiteral("the client ended (%1, exit %2)").arg(designedEnd_).arg(p->exitCode()));
}

void CrossingsRun::CheckSanitizers()
{
    QDirIterator files(dir_.path(), {QStringLiteral("asan.*"), QStringLiteral("ubsan.*")},
                       QDir::Files);
    while (files.hasNext()) {
        QFile f(files.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLocal8Bit(f.readAll());
        if (!text.trimmed().isEmpty())
            Fault(QStringLiteral("a sanitizer report: ") + text.left(4000));
    }
    const QByteArray out = lobby_ ? lobby_->ClientOutput() : QByteArray();
    for (const char *report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        if (out.contains(report))
            Fault(QStringLiteral("a sanitizer report in the client's output: ") +
                  QString::fromLocal8Bit(out).right(4000));
}

void CrossingsRun::Settle()
{
    Step(QStringLiteral("settling: the faults end"));
    if (table_) {
        if (table_->Unreachable() && !table_->SetUnreachable(false))
            Fault(QStringLiteral("the table cannot listen on its port again"));
        table_->SetSilent(false);
        table_->SetLateMs(0);
    }
    unreachableUntil_ = silentUntil_ = lateUntil_ = -1;
    if (testProxy_) {
        testProxy_->SetScript(proxyScript_);
        proxyFaultUntil_ = -1;
    }
    // A reconnection under way ends (connected again, or given up) with room to spare.
    QElapsedTimer t;
    t.start();
    while (reconnecting_ && !clientEnded_ && !table_->Done() && !g_stop &&
           t.elapsed() < kReconnectionBoundMs)
        Wait(200);
    // What a way out or a give-up still does shows in the next seconds.
    Wait(3000);
}

void CrossingsRun::EndClient()
{
    if (!lobby_ || !lobby_->Client())
        return;
    QProcess *p = lobby_->Client();
    if (p->state() == QProcess::NotRunning)
        return;
    ending_ = true;
    Step(QStringLiteral("the run ends the client"));
    p->terminate();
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
    busyPercent_ = std::array{15, 30, 60}[std::size_t(Pick(3))];
    Step(QStringLiteral("%1 %% of the steps make a crossing").arg(busyPercent_));
    if (awayStyle_)
        Step(QStringLiteral("the player goes away (F1) once the hand is played"));
    Wait(Between(1500, 4000));
    for (int i = 0; i < options_.steps && !clientEnded_ && !table_->Done() && !g_stop &&
                    !(proxyGone_ && out_) && clock_.elapsed() < options_.maxSeconds * 1000LL;
         ++i) {
        TakeStep();
        Wait(Chance(30) ? Between(0, 150) : Between(200, 2500));
    }
    if (!clientEnded_)
        Settle();
    EndClient();
    Wait(200);
    CheckSanitizers();
    if (table_)
        result_.hands = int(table_->Hands().size());
    result_.details = Details();
    if (x11_)
        x11_.reset();
    return result_;
}

} // namespace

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
    CrossingsRun run(options);
    return run.Go();
}

} // namespace crossings
