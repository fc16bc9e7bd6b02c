#include "crossings_driver.h"
#include "rules/cards.h"
#include "table_emulator.h"
#include "table_game.h"
#include "test_lobby.h"
#include "trace_watch.h"
#include "x11_session.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QLatin1String>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace crossings {
namespace {

QString Cards(const std::vector<int> &values)
{
    QStringList t;
    for (const int v : values)
        t << QString::number(v);
    return t.join(QLatin1Char(' '));
}

} // namespace

// --- Checks of the table's account and the client ---

void CrossingsRun::CheckOnShow(const TraceLine &line)
{
    // After any way out no timer runs, the socket is closed and the table shows no hand: no
    // slot, countdown, dialog of the hand or hand marker outlives it. A reconnection worker
    // that gave up stays loaded with both its timers stopped.
    QStringList left;
    for (const QString &item : line.fields.mid(1))
        if (!kIdleItems.count(item) && !(gaveUp_ && item == QLatin1String("frmReconnect")))
            left << item;
    if (!left.isEmpty())
        Fault(QStringLiteral("after a way out (%1; last: %2) still running or on show: %3")
                  .arg(line.fields.value(0), outCause_, left.join(QLatin1Char(' '))));
}

void CrossingsRun::CheckAfterDeparture(const TraceLine &line)
{
    // A departure resets the table display and the player state, and the client's own
    // shortage of coins ends the table: until the next deal no claim buttons and no alarm
    // light are on show.
    QStringList left;
    for (const QString &item : line.fields.mid(1))
        if (item.startsWith(QLatin1String("btnJiaofen")) || item == QLatin1String("ucAlarm"))
            left << item;
    if (!left.isEmpty())
        Fault(QStringLiteral("after a departure (21 or 16) still on show: ") +
              left.join(QLatin1Char(' ')));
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
                if (Planted(QStringLiteral("hand")) && !hand.empty())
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

void CrossingsRun::ReadyAmbush()
{
    const auto origin = Table();
    if (!origin || readyPressAt_ >= 0)
        return;
    // A click that follows the last one within the double-click time is a double click, which
    // the button does not take for a press: the press waits until that time has passed.
    const qint64 since = clock_.elapsed() - lastClickAt_;
    if (since < kDoubleClickRoomMs) {
        QTimer::singleShot(kDoubleClickRoomMs - since, this, [this] { ReadyAmbush(); });
        return;
    }
    Step(QStringLiteral("the client played the last card: left click on start during its wait"));
    x11_->Click(*origin + At(app_test::kStartButton), 1);
    lastClickAt_ = clock_.elapsed();
    readyPressAt_ = clock_.elapsed();
    readyPressReconnections_ = table_->Reconnections();
}

void CrossingsRun::CheckResult(const TraceLine &line)
{
    const int tag = line.fields.value(0).toInt();
    const auto *w = table_->WrittenWithTag(tag);
    if (!w || w->instruction != 9 || !resultsChecked_.insert(tag).second)
        return;
    // The client's own last card ended the hand: its play operation waits while the results
    // come, and the start press is aimed at the moment the last result frees the button.
    // (Not at a spectated table: its hand is the dealt one, and the table takes no ready of its.)
    if (w->hand.empty() && x11_ && !awayStyle_ && !out_ && !spectator_)
        readyAmbushDue_ = true;
    const int multiplier = line.fields.value(1).toInt();
    std::vector<int> bombs;
    for (const QString &b : line.fields.mid(2))
        bombs.push_back(b.toInt());
    std::sort(bombs.begin(), bombs.end());
    ++result_.resultChecks;
    // The result shows the game's multiplier and the bombs played as the table counted them.
    const int tableMultiplier = w->multiplier + Planted(QStringLiteral("result"));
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
    if (line.ms > 0)
        traceOffset_ = std::min(traceOffset_, clock_.elapsed() - line.ms);
    OnLobbyTrace(line);
    OnChatTrace(line);
    if (line.kind == QLatin1String("wayout")) {
        ++result_.wayOuts;
        inHand_ = false;
        // A spectated table's end that a way out of the run's own request came before may never
        // be dispatched: the way out empties the ring.
        if (spectator_ && expectEndBy_ >= 0 &&
            (lastCause_.startsWith(QLatin1String("the lobby's")) ||
             lastCause_.startsWith(QLatin1String("a click in")))) {
            Step(QStringLiteral("(a way out of the run's own (%1) before the spectated table's "
                                "end: no end is expected)")
                     .arg(lastCause_));
            expectEndBy_ = -1;
        }
        if (watchdogLineAt_ != kNever) {
            lastCause_ = QStringLiteral("the silence watchdog");
            watchdogLineAt_ = kNever;
            watchdogOutAt_ = clock_.elapsed();
        }
        outCause_ =
            lastCause_ + (reconnecting_ ? QStringLiteral(", during a reconnection") : QString());
        lastCause_ = kNoCause;
        leaveTakenAt_ = -1;
        // A 0x16 that came during this way out runs after it: the client may connect then.
        // The trace comes late: the login of that connect may already have reached the table.
        out_ = !connectPending_;
        if (connectPending_ && lastLoginConnection_ <= connectPostConnection_) {
            awaitingLogin_ = true;
            awaitingLoginSince_ = clock_.elapsed();
        }
        connectPending_ = false;
        reconnecting_ = false;
        seated_ = false;
        keptSeat_ = -1;
        outConnections_ = table_ ? table_->CurrentConnection() : 0;
        outSince_ = clock_.elapsed();
        Step(QStringLiteral("(trace: a way out clears the table)"));
    } else if (line.kind == QLatin1String("onshow")) {
        // A spectated table never runs the ready countdown (slot 7).
        if (spectator_ && line.fields.value(0) == QLatin1String("query") &&
            line.fields.contains(QLatin1String("slot7")))
            Fault(QStringLiteral("the ready countdown (slot 7) runs at a spectated table (the "
                                 "lobby's query found it armed)"));
        if (out_)
            CheckOnShow(line);
        else if (departed_ && line.fields.value(0) == QLatin1String("query"))
            CheckAfterDeparture(line);
    } else if (line.kind == QLatin1String("msgbox")) {
        Step(QStringLiteral("(trace: message box \"%1\")").arg(line.fields.value(1)));
        // After a way out the client waits, minimised, for the lobby's next 0x16: no box. A
        // spectated table's report that players left or ran short of coins clears the table
        // first, then says that the watch ends, and the client ends.
        const bool spectatorEnds =
            spectator_ && line.fields.value(1) == QStringLiteral("有用户退出，旁观结束！");
        if (out_ && !spectatorEnds)
            Fault(QStringLiteral("a message box after the way out: \"%1\"")
                      .arg(line.fields.value(1)));
        // A connect at the lobby's request that failed says so; the lobby asks again.
        if (awaitingLogin_ && !reconnecting_) {
            awaitingLogin_ = false;
            connectRefused_ = true;
        }
        // A reconnection through the proxy says that it failed once, not at every attempt.
        if (reconnecting_ && ++boxesInReconnection_ == 2)
            Fault(QStringLiteral("a second message box in one reconnection: \"%1\"")
                      .arg(line.fields.value(1)));
    } else if (line.kind == QLatin1String("sysmsg")) {
        // The client says so as it rewrites its login block into the reconnect block before
        // an attempt; from then on its login is a reconnect block, whether or not one got
        // through.
        if (line.fields.value(1) == QStringLiteral("正在重新连接服务器..."))
            reconnectSent_ = true;
        // A departure's line: the table display is reset until the next deal.
        if (line.fields.value(1).contains(QStringLiteral("退出了游戏"))) {
            departed_ = true;
            inHand_ = false;
        }
        if (line.fields.value(1).contains(QStringLiteral("金币不够")))
            inHand_ = false;
        if (line.fields.value(0) == QLatin1String("0") &&
            line.fields.value(1) == QStringLiteral("已经与服务器断开连接，请重新入座！"))
            OnWatchdogLine(line);
        // The fourth result releases the start button's latch and ends the game with this line.
        if (readyAmbushDue_ && line.fields.value(0) == QLatin1String("0") &&
            line.fields.value(1) == QStringLiteral("请点击【继续】按钮继续游戏！")) {
            readyAmbushDue_ = false;
            QTimer::singleShot(0, this, [this] { ReadyAmbush(); });
        }
    } else if (line.kind == QLatin1String("notice")) {
        // The notice ends the game for the client: the watchdog counts no more.
        inHand_ = false;
        departed_ =
            departed_ || (table_ && table_->Game().CurrentPhase() == peers::TableGame::Phase::Over);
        if (line.fields.value(0) == QStringLiteral("网络已断开,请退出大厅重新登陆游戏"))
            gaveUp_ = true;
        Step(QStringLiteral("(trace: notice \"%1\")").arg(line.fields.value(0)));
    } else if (line.kind == QLatin1String("hand")) {
        PendingHand h;
        h.tag = line.fields.value(0).toInt();
        for (const QString &v : line.fields.mid(1))
            h.values.push_back(v.toInt());
        std::sort(h.values.begin(), h.values.end());
        h.readAt = clock_.elapsed();
        const auto *w = table_ ? table_->WrittenWithTag(h.tag) : nullptr;
        if (w && w->instruction == 1) {
            departed_ = readyAmbushDue_ = false;
            inHand_ = true;
        }
        pendingHands_.push_back(std::move(h));
    } else if (line.kind == QLatin1String("result")) {
        inHand_ = false;
        CheckResult(line);
    } else if (line.kind == QLatin1String("dialog")) {
        // A spectator's exit confirmation never shows the penalty warning.
        if (spectator_ && line.fields.value(0) == QLatin1String("frmExit") &&
            line.fields.value(1) == QLatin1String("warning"))
            Fault(QStringLiteral("a spectator's exit confirmation shows the penalty warning"));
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
        // A 0x16 that a later way out overtook (requests taken inside an earlier one's waits)
        // is taken after it: what the client shows from now on is the next table's connect.
        if (line.fields.value(1) == QLatin1String("0x16") && out_) {
            Step(QStringLiteral("(the client takes the lobby's 0x16 after the way out)"));
            out_ = false;
            // (Its login may have reached the table before this line was read.)
            if (lastLoginConnection_ <= connectPostConnection_) {
                awaitingLogin_ = true;
                awaitingLoginSince_ = clock_.elapsed();
            }
        }
    }
}

void CrossingsRun::Poll()
{
    if (trace_)
        for (const TraceLine &l : trace_->NewLines())
            OnTrace(l);
    EndTimedFaults();
    if (!options_.plant.isEmpty())
        PlantFaults();
    if (table_) {
        // The link under a seated client went down: a reconnection is to follow and to end.
        const bool up = table_->LinkUp();
        linkDrops_ += linkWasUp_ && !up;
        linkWasUp_ = up;
        // A table that lost a player (a departure, a shortage) is over: the client may close
        // the link itself and wait for the player at its notice.
        const auto phase = table_->Game().CurrentPhase();
        const bool over =
            phase == peers::TableGame::Phase::Over || phase == peers::TableGame::Phase::Left;
        if (!up && !out_ && !reconnecting_ && deadSince_ < 0 && seated_ && !over) {
            if (gaveUp_) {
                // After a give-up the worker stays loaded: a later loss in the same run starts
                // no attempt.
                deadSince_ = clock_.elapsed();
                Step(QStringLiteral("(the link is down after a give-up: no attempt is to "
                                    "follow)"));
            } else {
                reconnecting_ = true;
                reconnectingSince_ = clock_.elapsed();
                boxesInReconnection_ = 0;
                reconnectionsSeen_ = table_->Reconnections();
            }
        }
        if (reconnecting_ && (table_->Reconnections() > reconnectionsSeen_ || up)) {
            reconnecting_ = false;
            ++result_.reconnections;
        }
        // A table that ended on an error answers nothing more: its own fault is the finding.
        if (table_->Done())
            reconnecting_ = awaitingLogin_ = false;
        CheckReconnectionEnds();
        // The server's own faults hold a login up; the wait for it starts when they end.
        if (table_->Unreachable() || silentUntil_ >= 0 || lateUntil_ >= 0 || proxyFaultUntil_ >= 0)
            awaitingLoginSince_ = clock_.elapsed();
        if (lobby_ && lobby_->Count(kConnect) != lobbyConnectPosts_) {
            lobbyConnectPosts_ = lobby_->Count(kConnect);
            lobbyConnectPostAt_ = clock_.elapsed();
        }
        // The lobby's connect request connects once and sends the login block when the socket
        // stands; while it does not, slot 2 posts 0x16 to the lobby every 200 ms.
        if (awaitingLogin_ && !out_ && !proxyGone_ &&
            clock_.elapsed() - awaitingLoginSince_ > kLoginBoundMs) {
            if (lobbyConnectPostAt_ >= 0 && clock_.elapsed() - lobbyConnectPostAt_ < 2000) {
                Step(QStringLiteral("(no login after the lobby's 0x16: its connect was refused, "
                                    "and slot 2 posts 0x16 to the lobby)"));
                connectRefused_ = true;
            } else {
                Fault(QStringLiteral("no login reached the server %1 s after the lobby's 0x16, "
                                     "and the client does not post 0x16 to the lobby")
                          .arg(kLoginBoundMs / 1000));
            }
            awaitingLogin_ = false;
        }
        // The leave block is followed by the clean-up, which closes the socket.
        if (leaveTakenAt_ >= 0) {
            if (out_ || !up || table_->CurrentConnection() != leaveConnection_) {
                leaveTakenAt_ = -1;
            } else if (clock_.elapsed() - leaveTakenAt_ > kLeaveRoomMs) {
                Fault(QStringLiteral("the table took a block 16 as the client's leave, and %1 s "
                                     "later the client still holds the link")
                          .arg(kLeaveRoomMs / 1000));
                leaveTakenAt_ = -1;
            }
        }
        CheckHands();
        CheckProxySessions();
        CheckLobby();
        CheckSendButtonLines();
        CheckWatchdogLate();
        CheckBlink();
        // A press of the start button after the result has freed it queues the ready block,
        // also inside the wait after the client's last card; the scheduler sends it at its
        // next tick, long before the ready countdown would.
        if (readyPressAt_ >= 0) {
            const bool moved = out_ || !table_->LinkUp() || table_->Done() ||
                               table_->Reconnections() != readyPressReconnections_ ||
                               silentUntil_ >= 0 || lateUntil_ >= 0;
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

void CrossingsRun::CheckReconnectionEnds()
{
    // A reconnection ends within its 21 attempts 3 s apart: connected again, or given up.
    if (reconnecting_ && clock_.elapsed() - reconnectingSince_ > kReconnectionBoundMs) {
        Fault(QStringLiteral("a reconnection has not ended %1 s after the link went down")
                  .arg((clock_.elapsed() - reconnectingSince_) / 1000));
        reconnecting_ = false;
    }
}

void CrossingsRun::CheckClient()
{
    if (!clientEnded_ || ending_ || !lobby_)
        return;
    ending_ = true;
    QProcess *p = lobby_->Client();
    // (The plants "end" and "end-reason" corrupt what the check reads: the exit's status and
    // the designed end's reason.)
    const bool exited = p->exitStatus() == QProcess::NormalExit;
    const bool crashed = !exited || Planted(QStringLiteral("end"));
    if (trace_)
        for (const TraceLine &l : trace_->NewLines())
            OnTrace(l);
    if (Planted(QStringLiteral("end-reason")) && !designedEnd_.isEmpty())
        designedEnd_ += QStringLiteral(" (planted)");
    // The client ends only where its design ends it, and says which end it took.
    if (crashed || designedEnd_.isEmpty())
        Fault(QStringLiteral("the client ended without a designed end (%1 %2): %3")
                  .arg(crashed ? QStringLiteral("signal") : QStringLiteral("exit"))
                  .arg(p->exitCode())
                  .arg(QString::fromLocal8Bit(lobby_->ClientOutput()).trimmed().right(300)));
    else
        Step(QStringLiteral("the client ended (%1, exit %2)").arg(designedEnd_).arg(p->exitCode()));
    result_.clientEnd = designedEnd_;
    // What the table said ends the client the way the table's rules say.
    if (expectEndBy_ >= 0 && exited && !designedEnd_.isEmpty() && designedEnd_ != expectEndReason_)
        Fault(QStringLiteral("%1, and the client ended with \"%2\", not \"%3\"")
                  .arg(expectEnd_, designedEnd_, expectEndReason_));
    expectEndBy_ = -1;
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
        // No memory error, leak or undefined behaviour in the sanitizer build.
        if (!text.trimmed().isEmpty())
            Fault(QStringLiteral("a sanitizer report: ") + text.left(4000));
    }
    const QByteArray out = lobby_ ? lobby_->ClientOutput() : QByteArray();
    for (const char *report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        if (out.contains(report))
            Fault(QStringLiteral("a sanitizer report in the client's output: ") +
                  QString::fromLocal8Bit(out).right(4000));
}

} // namespace crossings
