#pragma once
// The driver of one crossings run (crossings_run.h): its set-up and the run itself are in
// crossings_run.cpp, its steps in crossings_steps.cpp, the player's input in
// crossings_input.cpp, the checks of the link and its blocks in crossings_link_checks.cpp and
// those of the table's account and the client in crossings_table_checks.cpp.
#include "crossings_run.h"
#include "microsocks.h"
#include "socks5_proxy.h"
#include "table_emulator.h"
#include "table_game.h"
#include "test_lobby.h"
#include "trace_watch.h"
#include "x11_session.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include <csignal>

namespace crossings {

inline const QString kLobbyCaption = QStringLiteral("Lobby X");
inline const QString kTableCaption = QStringLiteral("Table A");
// A spectator's line sets no captions: the lobby is found by the built-in one, and the table
// window keeps its design caption.
inline const QString kBuiltInLobbyCaption = QStringLiteral("Quon山庄");
inline const QString kDesignTableCaption = QStringLiteral("kelto");

// The lobby's requests.
inline constexpr std::uint32_t kConnect = 0x16;
inline constexpr std::uint32_t kClose = 0x303;
inline constexpr std::uint32_t kQuery = 0x465;
inline constexpr std::uint32_t kLeave = 0x400;

// A reconnection makes 21 attempts 3 s apart; the room is for a loaded machine.
inline constexpr qint64 kReconnectionBoundMs = 21 * 3000 + 60000;
// The hand under way when the steps run out plays on to its result for this long at most (and
// a third of the seed's time).
inline constexpr qint64 kFinishHandMs = 40000;
// A login after the lobby's 0x16, with room for a loaded machine.
inline constexpr qint64 kLoginBoundMs = 30000;
// A connect begun before a way out can be accepted after it, on a loaded machine late.
inline constexpr qint64 kAcceptRoomMs = 3000;
// A play of the client's on its way to the table.
inline constexpr qint64 kHandRoomMs = 10000;
// A second click this soon after the last one may be taken for a double click.
inline constexpr qint64 kDoubleClickRoomMs = 700;
// A pressed ready on its way to the table (the rest of the last card's wait, a loaded machine);
// the ready countdown would send one only after 15 s.
inline constexpr qint64 kReadyRoomMs = 8000;
// Two typed lines the client sent 800 ms apart may arrive closer after a send-ring backlog.
inline constexpr qint64 kChatRateRoomMs = 500;
// From what the table says ends the client to its end, on a loaded machine.
inline constexpr qint64 kEndRoomMs = 15000;
// From the leave block to the socket's close (a 0.8 s wait and the clean-up), loaded.
inline constexpr qint64 kLeaveRoomMs = 8000;
// A 16 of a spectator follows what asked for it (a press, a request, a dialog's button) this
// soon, with room for a handler's wait that holds the request back.
inline constexpr qint64 kSpectatorLeaveRoomMs = 10000;
// A line sent with the send button reaches the table this soon.
inline constexpr qint64 kSendButtonRoomMs = 6000;
// Of this many lines sent with the send button while the table stood, one at least arrives.
inline constexpr int kSendButtonLinesJudged = 3;
// A receive pass of the scheduler takes two ticks of at least 47.5 ms (a coarse 50 ms timer).
inline constexpr qint64 kLeastPassMs = 90;
// What the client wrote before its way out may reach the server a little after the run saw it.
inline constexpr qint64 kAfterWayOutRoomMs = 2000;
// A moment that has not come (the run's clock starts at 0; a plant may set one before it).
inline constexpr qint64 kNever = std::numeric_limits<qint64>::min();

// Timers that may run with no table: the chat's rate limit ends by itself.
inline const std::set<QString> kIdleItems{QStringLiteral("TimerChat")};

// A way out that no request or input of the run came before.
inline const QString kNoCause = QStringLiteral("the give-up, the watchdog or the server");

// Places on the 1024x768 table (tests/app/x11_session.h has the buttons).
inline const QPoint kBare(300, 330);
// The last-trick button: 62x25, right-aligned 10 from the edge, two heights above the location
// strip (Top 654).
inline const QPoint kLastTrickButton(952 + 31, 604 + 12);
// The hall of fame's button (AnNiu(6)), the exit button (AnNiu(8)), the chat's send button
// (AnNiu(0), 50x30), the chat box and the two stock-phrase tabs.
inline const QPoint kHallOfFameButton(718 + 30, 731 + 15);
inline const QPoint kExitButton(858 + 30, 731 + 15);
inline const QPoint kSendButton(573 + 25, 730 + 15);
inline const QPoint kChatBox(312 + 125, 732 + 16);
inline const QPoint kPhraseTab1(640 + 28, 659 + 6);
inline const QPoint kPhraseTab2(640 + 28, 675 + 6);

// Set by StopRuns(), from a signal handler too.
extern volatile std::sig_atomic_t g_stop;

class CrossingsRun final : public QObject
{
public:
    explicit CrossingsRun(const RunOptions &options);

    RunResult Go();

private:
    // --- Set-up ---
    bool SetUp();
    bool NewTable();
    // The next table's options; the local seat is drawn unless given.
    peers::TableGame::Options TableOptions(int seat = -1);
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
    // A calm seed's table before its first hand ended: no crossing that ends the table.
    bool Calm() const { return calm_ && table_ && table_->Game().HandsFinished() == 0; }
    void Wait(int ms);
    void Post(std::uint32_t message);
    void ConnectAgain();
    void EndTimedFaults();

    // --- Input ---
    std::optional<QPoint> Table();
    // A place of the 1024x768 design on the table window as the screen shows it.
    QPoint At(QPoint design) const;
    void ChatStep();
    void SpectatorChatStep();
    void PhraseStep();
    void TypeIntoChatBox(const QString &text);
    // --- Crossings timed into a wait of the client (crossings_ambushes.cpp) ---
    void NoticeAmbush();
    // A drop (0), a leave, close or query (1-3), a start press (4) or a right click (5), said
    // to come at a moment of the client's.
    void CrossAt(int what, const QString &moment);
    void AwayRestoreAmbush();
    void EndingStep();
    void ExpectEnd(const QString &reason, const QString &what);
    // --- The spectator's table and the silence watchdog (crossings_watch.cpp) ---
    void SpectatorStep();
    void SpectatorEnding();
    void ConnectOnSeatedTable();
    void WatchdogAmbush();
    void SilenceStep(bool outlast);
    void CheckSpectatorSixteen(const QString &moment);
    void CheckSpectatorChat(const QByteArray &block);
    void CheckSendButtonLines();
    void JudgeSendButtonLines();
    void OnWatchdogLine(const TraceLine &line);
    void CheckWatchdogLate(bool planted = false);
    void CheckAfterWatchdog(int connection, int instruction);
    bool Extra(int percent) { return std::uniform_int_distribution<int>(0, 99)(extra_) < percent; }
    int ExtraBetween(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(extra_); }
    // --- Checks of what reaches the lobby (crossings_lobby_checks.cpp) ---
    int LobbyCount(bool send, std::uint32_t message, int wParam = -1) const;
    int LobbyRestores() const;
    void CheckLobby();
    void OnLobbyTrace(const TraceLine &line);
    // --- Checks of the chat (crossings_chat_checks.cpp) ---
    void OnChatTrace(const TraceLine &line);
    void CheckBlink();
    bool FromAnotherSeat(const QString &text) const;
    void ClickTable(QPoint at, int button, const QString &what);
    void ClickDialog();
    void Key(const char *key);

    // --- Checks ---
    void Poll();
    void OnTrace(const TraceLine &line);
    void OnAccepted(int connection);
    void OnReceived(int connection, const QByteArray &block);
    void OnWritten(const QByteArray &block);
    void OnTableMoment(const QString &name);
    void BombAmbush();
    void ReadyAmbush();
    void CheckOnShow(const TraceLine &line);
    void CheckHands();
    void CheckProxySessions();
    void CheckProxySession(const peers::ProxySession &session);
    void CheckReconnectionEnds();
    // --- Plants: a fault for every check, fed to it as its input (crossings_plants.cpp) ---
    void PlantFaults();
    void PlantAtOnce();
    bool Planted(const QString &name) const;
    void Planting(const QString &name);
    void CheckAfterDeparture(const TraceLine &line);
    void CheckResult(const TraceLine &line);
    void CheckClient();
    void CheckSanitizers();
    void Fault(const QString &what);
    void Settle();
    void FinishHand();
    void EndClient();
    QString Details() const;

    RunOptions options_;
    std::mt19937 random_;
    // The draws of the spectator's and the watchdog's steps, apart from the others, so that a
    // player's seed takes the steps it took before they came.
    std::mt19937 extra_;
    bool spectator_ = false; // the client watches a seat the table plays itself
    int endAfterHands_ = 0;  // the watch ends after this many hands (0: not on purpose)
    int watchdogPasses_ = 0; // the silence watchdog's bound, shortened (0: the design's)
    qint64 WatchdogMs() const { return qint64(watchdogPasses_) * 100; }
    QString lobbyCaption_ = kLobbyCaption;
    QString tableCaption_ = kTableCaption;
    int watchedSeat_ = 0;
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
    int lastConnection_ = 0;        // the table's connection whose first block was seen
    int lastLoginConnection_ = 0;   // the last connection that began with a login (18)
    int connectPostConnection_ = 0; // the table's connections when the lobby last posted 0x16
    std::set<int> loggedIn_;        // connections that began with a login or a reconnection
    bool seated_ = false;           // logged in at the current table (no way out, no 0x16 since)
    int keptSeat_ = -1;             // the seat the client holds until a way out (-1: none)
    bool reconnecting_ = false;     // the link went down under a seated client
    qint64 reconnectingSince_ = 0;
    int boxesInReconnection_ = 0;
    int reconnectionsSeen_ = 0;
    int plantedLeaves_ = 0;       // leaves a plant added to the table's count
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
    bool reconnectSent_ = false;   // at this table the login block is a reconnect block now
    bool afterWayOut_ = false;     // the lobby's last 0x16 came during or after a way out
    std::size_t bombsWritten_ = 0; // bombs of the hand in the last block written
    bool departed_ = false;        // the table lost a player and the client said so
    qint64 leaveTakenAt_ = -1;     // the table took a block of the client as its leave
    int leaveConnection_ = 0;      // ... on this connection
    bool gaveUp_ = false;          // a reconnection of this run gave up
    qint64 deadSince_ = -1;        // the link went down after the give-up: no attempt follows
    bool connectRefused_ = false;  // the lobby's 0x16 found the server refusing its connect
    int lobbyConnectPosts_ = 0;    // 0x16 posts of the client to the lobby, seen so far
    qint64 lobbyConnectPostAt_ = -1;
    bool readyAmbushDue_ = false;  // the client's own last card ended the hand
    qint64 readyPressAt_ = -1;     // the start press in the last card's wait
    qint64 lastClickAt_ = -100000; // the player's last click on the table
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
    bool crossingInHand_ = false;           // a crossing step came in the hand under way
    bool calm_ = false;                     // see Calm()
    std::set<QString> planted_;             // plants made so far
    QString screen_ = QStringLiteral("1024x768x24");
    std::vector<qint64> chatTimes_; // the client's chat blocks as the table took them
    // The lobby's query under way: when it was posted, the answers counted before, and
    // whether a way out had cleared the table.
    qint64 queryAt_ = -1;
    int queryAnswersBefore_ = 0;
    int queryBusyBefore_ = 0;
    bool queryOut_ = false;
    std::deque<qint64> lobbyRequests_; // when the client took the lobby's 0x400s and 0x303s
    qint64 blinkDueAt_ = -1;           // another player's line was shown: the button blinks
    int chatHighlights_ = 0;           // the chat button's highlighted pictures so far
    int chatHighlightsBefore_ = 0;     // ... when the line was shown
    qint64 leavePostedAt_ = -100000;   // the run posted the lobby's 0x400 or 0x303
    qint64 restoreDueAt_ = -1;         // a way out of the client's own: the lobby is to be restored
    int restoresBefore_ = 0;
    int restoresAtLastBlock_ = 0; // the lobby's restores when the table wrote its last block
    qint64 minimiseDueAt_ = -1;   // the table window was restored: the lobby is to be minimised
    int minimisesBefore_ = 0;
    bool tableMinimised_ = false;
    int restoresSeen_ = 0; // the lobby's restores and minimises at the end of the last look
    int minimisesSeen_ = 0;
    qint64 expectEndBy_ = -1; // the table said what ends the client
    QString expectEnd_, expectEndReason_;
    bool plantEnd_ = false; // the last plants: the table's refusal, the end
    // What asked a spectator for a 16 last: a start press, the lobby's leave or close, a click
    // in a dialog (the exit confirmation's leave, a notice's OK).
    qint64 startPressAt_ = -100000;
    qint64 dialogClickAt_ = -100000;
    std::set<QString> enterLines_; // texts a spectator typed and ended with Enter
    struct ButtonLine
    {
        QString text;
        qint64 at = 0;
        int connection = 0;
        int wayOuts = 0;
        int drops = 0;
    };
    std::vector<ButtonLine> buttonLines_; // sent with the send button, still to be judged
    std::set<QString> arrivedLines_;      // typed lines the table took (their text's end)
    int buttonLinesJudged_ = 0;           // ... sent while the table stood
    int buttonLinesArrived_ = 0;
    int linkDrops_ = 0; // the link went down under the client (a count)
    bool linkWasUp_ = false;
    // The silence watchdog: when the client said so, and the way out it made.
    qint64 lastWrittenAt_ = kNever; // the table's last block to the client
    std::deque<qint64> writtenAts_; // ... and the blocks before it, the oldest first
    // The run's clock less the trace's at the line read soonest after it was written: a trace
    // line's moment on the run's clock, at most a look's lag late.
    qint64 traceOffset_ = std::numeric_limits<qint64>::max();
    qint64 watchdogLineAt_ = kNever; // its status line, its way out still to come
    qint64 watchdogOutAt_ = kNever;  // its way out, no 0x16 since
    bool inHand_ = false;            // the client took this hand's deal, and nothing ended it
    bool awayStyle_ = false;         // the player goes away (F1) and lets the client play
    // Faults on a timer: they end by themselves.
    qint64 unreachableUntil_ = -1;
    qint64 silentUntil_ = -1;
    qint64 lateUntil_ = -1;
};

} // namespace crossings
