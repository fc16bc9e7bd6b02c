// Every check can fail: with --plant, each planted check is fed an input that breaks the rule
// it checks, through the entry point its real input takes (a block as the table received it, a
// line of the client's trace, a connection, the table's account, the client's end), at a
// moment the run reaches in its first hand; the run then reports whether every planted check
// fired. The driver's state that an injection touches is put back, so that one plant does not
// mask another.
#include "blocks.h"
#include "crossings_driver.h"
#include "socks5_proxy.h"
#include "table_emulator.h"
#include "table_game.h"
#include "test_lobby.h"
#include "trace_watch.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace crossings {

namespace {

TraceLine PlantedLine(const char *kind, QStringList fields)
{
    TraceLine l;
    l.kind = QLatin1String(kind);
    l.fields = std::move(fields);
    return l;
}

} // namespace

// Each plant and a piece of the fault its check reports.
const std::vector<std::pair<QString, QString>> &PlantChecks()
{
    static const std::vector<std::pair<QString, QString>> kChecks{
        {QStringLiteral("login"), QStringLiteral("in place of the login")},
        {QStringLiteral("before-login"), QStringLiteral("before the login on connection")},
        {QStringLiteral("wayout-block"), QStringLiteral("reached the server after a way out")},
        {QStringLiteral("wayout-connect"), QStringLiteral("connected to the server")},
        {QStringLiteral("second-leave"), QStringLiteral("a second leave block")},
        {QStringLiteral("leave-stayed"), QStringLiteral("still holds the link")},
        {QStringLiteral("giveup-attempt"), QStringLiteral("after a reconnection gave up")},
        {QStringLiteral("refused-again"), QStringLiteral("was refused, before the lobby asked")},
        {QStringLiteral("proxy-bytes"), QStringLiteral("bytes beside the handshake")},
        {QStringLiteral("onshow"), QStringLiteral("after a way out (")},
        {QStringLiteral("departure"), QStringLiteral("after a departure")},
        {QStringLiteral("hand"), QStringLiteral("the client's hand after block")},
        {QStringLiteral("hand-tag"), QStringLiteral("which the table never wrote")},
        {QStringLiteral("result"), QStringLiteral("at the result (block")},
        {QStringLiteral("ready-press"), QStringLiteral("the start press during the last card")},
        {QStringLiteral("box-after-wayout"), QStringLiteral("a message box after the way out")},
        {QStringLiteral("second-box"), QStringLiteral("a second message box in one")},
        {QStringLiteral("reconnection-bound"), QStringLiteral("a reconnection has not ended")},
        {QStringLiteral("login-bound"), QStringLiteral("no login reached the server")},
        {QStringLiteral("chat-rate"), QStringLiteral("two typed chat lines")},
        {QStringLiteral("blink"), QStringLiteral("the chat button did not blink")},
        {QStringLiteral("query"), QStringLiteral("the lobby's query (0x465) got no answer")},
        {QStringLiteral("restore"), QStringLiteral("did not restore the lobby window")},
        {QStringLiteral("minimise"), QStringLiteral("the lobby window was not minimised")},
        {QStringLiteral("end-expected"), QStringLiteral("the client did not end within")},
        {QStringLiteral("end-reason"), QStringLiteral("and the client ended with")},
        {QStringLiteral("table"), QStringLiteral("the table refused the client")},
        {QStringLiteral("sanitizer"), QStringLiteral("a sanitizer report")},
        {QStringLiteral("end"), QStringLiteral("the client ended without a designed end")},
        {QStringLiteral("spectator-countdown"),
         QStringLiteral("the ready countdown (slot 7) runs at a spectated table")},
        {QStringLiteral("spectator-sixteen"),
         QStringLiteral("that no press, request or dialog asked for")},
        {QStringLiteral("spectator-enter"), QStringLiteral("a spectator's Enter sent the typed")},
        {QStringLiteral("spectator-send"),
         QStringLiteral("lines sent with the send button while the table stood")},
        {QStringLiteral("spectator-warning"),
         QStringLiteral("exit confirmation shows the penalty warning")},
        {QStringLiteral("watchdog-early"), QStringLiteral("ms after the table's last block")},
        {QStringLiteral("watchdog-late"), QStringLiteral("did not clear the table")},
        {QStringLiteral("watchdog-sent"),
         QStringLiteral("after the silence watchdog cleared the table, before")},
    };
    return kChecks;
}

bool CrossingsRun::Planted(const QString &name) const
{
    return options_.plant == QLatin1String("all") ||
           options_.plant.split(QLatin1Char(',')).contains(name);
}

void CrossingsRun::Planting(const QString &name)
{
    planted_.insert(name);
    Step(QStringLiteral("(plant: %1)").arg(name));
}

void CrossingsRun::PlantAtOnce()
{
    const int fake = 100000; // a connection number the table never gives
    if (Planted(QStringLiteral("login"))) {
        // The lobby's next table after a way out, logged in with a reconnect block.
        Planting(QStringLiteral("login"));
        const auto saved = std::tuple(lastConnection_, awaitingLogin_, afterWayOut_,
                                      reconnectFaultConnection_, seated_);
        awaitingLogin_ = afterWayOut_ = true;
        OnReceived(fake, peers::MakeBlock(28));
        std::tie(lastConnection_, awaitingLogin_, afterWayOut_, reconnectFaultConnection_,
                 seated_) = saved;
        loggedIn_.erase(fake);
        reconnectedInPlaceOfLogin_ = false;
    }
    if (Planted(QStringLiteral("before-login"))) {
        // A play as the first block of a connection.
        Planting(QStringLiteral("before-login"));
        const auto saved = std::tuple(lastConnection_, beforeLoginConnection_);
        OnReceived(fake + 1, peers::MakeBlock(7));
        std::tie(lastConnection_, beforeLoginConnection_) = saved;
    }
    if (Planted(QStringLiteral("wayout-block")) || Planted(QStringLiteral("wayout-connect"))) {
        // A block and a connection of the client long after a way out, before any 0x16.
        const auto saved = std::tuple(out_, outConnections_, outSince_, lastConnection_,
                                      awaitingLogin_, seated_, reconnectSent_);
        out_ = true;
        outConnections_ = table_->CurrentConnection();
        outSince_ = clock_.elapsed() - 10 * kAcceptRoomMs;
        if (Planted(QStringLiteral("wayout-connect"))) {
            Planting(QStringLiteral("wayout-connect"));
            OnAccepted(fake + 2);
        }
        if (Planted(QStringLiteral("wayout-block"))) {
            Planting(QStringLiteral("wayout-block"));
            OnReceived(table_->CurrentConnection() + fake, peers::MakeBlock(18));
        }
        std::tie(out_, outConnections_, outSince_, lastConnection_, awaitingLogin_, seated_,
                 reconnectSent_) = saved;
    }
    if (Planted(QStringLiteral("second-leave"))) {
        // Two leaves counted at one table.
        Planting(QStringLiteral("second-leave"));
        const auto saved = std::pair(leaveTakenAt_, leaveConnection_);
        plantedLeaves_ = 2 - table_->Game().LeavesTaken();
        OnTableMoment(QStringLiteral("leave"));
        plantedLeaves_ = 0;
        std::tie(leaveTakenAt_, leaveConnection_) = saved;
    }
    if (Planted(QStringLiteral("leave-stayed"))) {
        // A leave the table took while the client stays on the link (fires kLeaveRoomMs on).
        Planting(QStringLiteral("leave-stayed"));
        plantedLeaves_ = 10; // not a second leave
        OnTableMoment(QStringLiteral("leave"));
        plantedLeaves_ = 0;
    }
    if (Planted(QStringLiteral("giveup-attempt"))) {
        // A connection after the link went down, a give-up of this run before it.
        Planting(QStringLiteral("giveup-attempt"));
        const qint64 saved = deadSince_;
        deadSince_ = clock_.elapsed();
        OnAccepted(fake + 3);
        deadSince_ = saved;
    }
    if (Planted(QStringLiteral("refused-again"))) {
        // A direct connection after a refused connect, before the lobby asked again.
        Planting(QStringLiteral("refused-again"));
        const bool saved = connectRefused_;
        connectRefused_ = true;
        OnAccepted(fake + 4);
        connectRefused_ = saved;
    }
    if (Planted(QStringLiteral("proxy-bytes"))) {
        // A block of the client in a proxy session before its tunnel stood.
        Planting(QStringLiteral("proxy-bytes"));
        peers::ProxySession p;
        p.index = fake;
        p.greeting = QByteArray::fromHex("05020002");
        p.connectRequest = QByteArray::fromHex("050100017f0000011f40");
        p.beforeTunnel = p.greeting + p.connectRequest + peers::MakeBlock(18);
        CheckProxySession(p);
    }
    if (Planted(QStringLiteral("onshow"))) {
        // The play countdown's slot still armed when a way out has cleared the table.
        Planting(QStringLiteral("onshow"));
        const bool saved = out_;
        out_ = true;
        OnTrace(PlantedLine("onshow", {QStringLiteral("cleared"), QStringLiteral("slot6")}));
        out_ = saved;
    }
    if (Planted(QStringLiteral("departure"))) {
        // The claim buttons on show at the lobby's query after a departure.
        Planting(QStringLiteral("departure"));
        const auto saved = std::pair(out_, departed_);
        out_ = false;
        departed_ = true;
        OnTrace(PlantedLine("onshow", {QStringLiteral("query"), QStringLiteral("btnJiaofen(0)")}));
        std::tie(out_, departed_) = saved;
    }
    if (Planted(QStringLiteral("hand-tag"))) {
        // A hand traced after a block the table never wrote.
        Planting(QStringLiteral("hand-tag"));
        OnTrace(PlantedLine("hand", {QStringLiteral("1")}));
    }
    if (Planted(QStringLiteral("box-after-wayout"))) {
        // A message box once a way out has cleared the table.
        Planting(QStringLiteral("box-after-wayout"));
        const auto saved = std::tuple(out_, awaitingLogin_, connectRefused_);
        out_ = true;
        OnTrace(PlantedLine("msgbox", {QStringLiteral("Morvask"), QStringLiteral("planted")}));
        std::tie(out_, awaitingLogin_, connectRefused_) = saved;
    }
    if (Planted(QStringLiteral("second-box"))) {
        // Two boxes in one reconnection.
        Planting(QStringLiteral("second-box"));
        const auto saved =
            std::tuple(out_, reconnecting_, boxesInReconnection_, awaitingLogin_, connectRefused_);
        out_ = false;
        reconnecting_ = true;
        boxesInReconnection_ = 1;
        OnTrace(PlantedLine("msgbox", {QStringLiteral("Morvask"), QStringLiteral("planted")}));
        std::tie(out_, reconnecting_, boxesInReconnection_, awaitingLogin_, connectRefused_) =
            saved;
    }
    if (Planted(QStringLiteral("reconnection-bound"))) {
        // A reconnection that began longer ago than its bound and has not ended.
        Planting(QStringLiteral("reconnection-bound"));
        const auto saved = std::pair(reconnecting_, reconnectingSince_);
        reconnecting_ = true;
        reconnectingSince_ = clock_.elapsed() - kReconnectionBoundMs - 1;
        CheckReconnectionEnds();
        std::tie(reconnecting_, reconnectingSince_) = saved;
    }
    if (Planted(QStringLiteral("chat-rate"))) {
        // Two typed lines at once on the link.
        Planting(QStringLiteral("chat-rate"));
        const auto saved = chatTimes_;
        const QByteArray line = peers::MakeBlock(19, {{6, 1 << table_->Game().LocalSeat()}});
        OnReceived(lastConnection_, line);
        OnReceived(lastConnection_, line);
        chatTimes_ = saved;
    }
    if (Planted(QStringLiteral("blink"))) {
        // Another player's line on show, its blink's room passed and no highlighted button.
        Planting(QStringLiteral("blink"));
        const int seat = keptSeat_;
        keptSeat_ = std::max(seat, 0);
        blinkDueAt_ = -1;
        const int other = (keptSeat_ + 1) % 4;
        OnTrace(PlantedLine("chat", {table_->Game().Seats()[std::size_t(other)].nickname +
                                     QStringLiteral("说道： planted")}));
        keptSeat_ = seat;
        blinkDueAt_ = clock_.elapsed() - 1;
        CheckBlink();
    }
    if (Planted(QStringLiteral("query"))) {
        // A query posted longer ago than its answer's room, no answer counted since.
        Planting(QStringLiteral("query"));
        queryAt_ = 0; // judged once the answer's room has passed since the start
        queryAnswersBefore_ = LobbyCount(false, 0x465) + LobbyCount(false, 0x400);
    }
    if (Planted(QStringLiteral("restore"))) {
        // A way out of the client's own, and no restore of the lobby since.
        Planting(QStringLiteral("restore"));
        restoreDueAt_ = clock_.elapsed() - 1;
        restoresBefore_ = LobbyCount(true, 0x112, 0xF120);
    }
    if (Planted(QStringLiteral("minimise"))) {
        // The table window restored, and no minimise of the lobby since.
        Planting(QStringLiteral("minimise"));
        minimiseDueAt_ = clock_.elapsed() - 1;
        minimisesBefore_ = LobbyCount(true, 0x112, 0xF020);
    }
    if (Planted(QStringLiteral("end-expected"))) {
        // An end the table caused long ago, the client still running.
        Planting(QStringLiteral("end-expected"));
        ExpectEnd(QStringLiteral("planted"), QStringLiteral("a planted end"));
        expectEndBy_ = clock_.elapsed() - 1;
    }
    if (Planted(QStringLiteral("spectator-countdown"))) {
        // The ready countdown armed at a spectated table when the lobby queries it.
        Planting(QStringLiteral("spectator-countdown"));
        const bool saved = spectator_;
        spectator_ = true;
        OnTrace(PlantedLine("onshow", {QStringLiteral("query"), QStringLiteral("slot7")}));
        spectator_ = saved;
    }
    if (Planted(QStringLiteral("spectator-sixteen"))) {
        // A spectator's 16 between games, nothing having asked for one.
        Planting(QStringLiteral("spectator-sixteen"));
        const auto saved = std::tuple(spectator_, startPressAt_, leavePostedAt_, dialogClickAt_);
        spectator_ = true;
        startPressAt_ = leavePostedAt_ = dialogClickAt_ = -100000;
        OnTableMoment(QStringLiteral("watcher-16"));
        std::tie(spectator_, startPressAt_, leavePostedAt_, dialogClickAt_) = saved;
    }
    if (Planted(QStringLiteral("spectator-enter"))) {
        // A line a spectator ended with Enter, on the link.
        Planting(QStringLiteral("spectator-enter"));
        const auto saved = std::tuple(spectator_, enterLines_, chatTimes_);
        spectator_ = true;
        enterLines_ = {QStringLiteral("enter 424242")};
        QByteArray line = peers::MakeBlock(19, {{6, 1 << table_->Game().LocalSeat()}});
        peers::PutBytes(line, 16, QByteArray("crossing: enter 424242"));
        OnReceived(lastConnection_, line);
        std::tie(spectator_, enterLines_, chatTimes_) = saved;
    }
    if (Planted(QStringLiteral("spectator-send"))) {
        // Lines sent with the send button while the table stood, none of them arrived (judged
        // at the end of the run).
        Planting(QStringLiteral("spectator-send"));
        buttonLinesJudged_ += kSendButtonLinesJudged;
    }
    if (Planted(QStringLiteral("spectator-warning"))) {
        // A spectator's exit confirmation with the penalty warning.
        Planting(QStringLiteral("spectator-warning"));
        const bool saved = spectator_;
        spectator_ = true;
        OnTrace(PlantedLine("dialog", {QStringLiteral("frmExit"), QStringLiteral("warning")}));
        spectator_ = saved;
    }
    if (Planted(QStringLiteral("watchdog-early"))) {
        // The watchdog's status line just after a block of the table.
        Planting(QStringLiteral("watchdog-early"));
        const auto saved = std::tuple(watchdogPasses_, lastWrittenAt_, writtenAts_, watchdogLineAt_,
                                      result_.watchdogOuts);
        watchdogPasses_ = 50;
        lastWrittenAt_ = clock_.elapsed() - 300;
        writtenAts_.push_back(lastWrittenAt_);
        OnTrace(PlantedLine(
            "sysmsg", {QStringLiteral("0"), QStringLiteral("已经与服务器断开连接，请重新入座！")}));
        std::tie(watchdogPasses_, lastWrittenAt_, writtenAts_, watchdogLineAt_,
                 result_.watchdogOuts) = saved;
    }
    if (Planted(QStringLiteral("watchdog-late"))) {
        // A hand that heard nothing for long past the bound, and no way out.
        Planting(QStringLiteral("watchdog-late"));
        const auto saved = std::tuple(watchdogPasses_, inHand_, lastWrittenAt_, watchdogLineAt_);
        watchdogPasses_ = 50;
        inHand_ = true;
        watchdogLineAt_ = kNever;
        lastWrittenAt_ = clock_.elapsed() - 2 * WatchdogMs() - 15001;
        CheckWatchdogLate(true);
        std::tie(watchdogPasses_, inHand_, lastWrittenAt_, watchdogLineAt_) = saved;
    }
    if (Planted(QStringLiteral("watchdog-sent"))) {
        // A block long after the watchdog's way out.
        Planting(QStringLiteral("watchdog-sent"));
        const qint64 saved = watchdogOutAt_;
        watchdogOutAt_ = clock_.elapsed() - 10 * kAfterWayOutRoomMs;
        OnReceived(lastConnection_, peers::MakeBlock(24));
        watchdogOutAt_ = saved;
    }
    if (Planted(QStringLiteral("login-bound"))) {
        // A 0x16 longer ago than the login's bound, no login since and no 0x16 to the lobby.
        Planting(QStringLiteral("login-bound"));
        awaitingLogin_ = true;
        awaitingLoginSince_ = clock_.elapsed() - kLoginBoundMs - 1;
        lobbyConnectPosts_ = lobby_->Count(kConnect);
        lobbyConnectPostAt_ = -1;
    }
}

void CrossingsRun::PlantFaults()
{
    if (!table_ || clientEnded_)
        return;
    // At the client's first hand (its dealt cards traced): the checks of the link, the way
    // out, the reconnection and the lobby, and the table's account of the hand.
    if (planted_.empty() && result_.handChecks + int(pendingHands_.size()) > 0) {
        Planting(QStringLiteral("(at the first hand)"));
        PlantAtOnce();
        if (Planted(QStringLiteral("hand")))
            Planting(QStringLiteral("hand"));
        if (Planted(QStringLiteral("result")))
            Planting(QStringLiteral("result"));
    }
    // Between games after the first result: a start press long unanswered.
    const peers::TableGame &game = table_->Game();
    if (Planted(QStringLiteral("ready-press")) && !planted_.count(QStringLiteral("ready-press")) &&
        game.HandsFinished() > 0 && game.CurrentPhase() == peers::TableGame::Phase::WaitingReady &&
        !game.LocalReady()) {
        Planting(QStringLiteral("ready-press"));
        readyPressAt_ = std::max<qint64>(0, clock_.elapsed() - kReadyRoomMs - 1);
        readyPressReconnections_ = table_->Reconnections();
    }
    // Last, once every other plant had its moment (and the leave's room has passed): a block
    // the table refuses, a sanitizer's report and an end of the client that no path designed.
    bool othersDone = true;
    for (const auto &[name, text] : PlantChecks())
        if (Planted(name) && name != QLatin1String("table") && name != QLatin1String("sanitizer") &&
            name != QLatin1String("end") && name != QLatin1String("end-reason") &&
            name != QLatin1String("spectator-send"))
            othersDone = othersDone && result_.faults.join(QLatin1Char('\n')).contains(text);
    if (!othersDone || plantEnd_)
        return;
    plantEnd_ = true;
    // The client's own player leaves: the client ends by design, and its end is judged.
    Planting(QStringLiteral("(the client's own player leaves)"));
    table_->Game().SendLocalLeft();
    ExpectEnd(QStringLiteral("the local player left the table"),
              QStringLiteral("the table reported that the client's own player left (21)"));
    if (Planted(QStringLiteral("end-reason")))
        Planting(QStringLiteral("end-reason"));
    if (Planted(QStringLiteral("end")))
        Planting(QStringLiteral("end"));
    if (Planted(QStringLiteral("table"))) {
        Planting(QStringLiteral("table"));
        table_->Inject(peers::MakeBlock(2, {{6, 1 << game.LocalSeat()}, {11, 9}}));
    }
    if (Planted(QStringLiteral("sanitizer"))) {
        Planting(QStringLiteral("sanitizer"));
        QFile f(dir_.filePath(QStringLiteral("asan.planted")));
        if (f.open(QIODevice::WriteOnly))
            f.write("ERROR: AddressSanitizer: planted\n");
    }
}

QStringList PlantsNotFired(const RunOptions &options, const RunResult &result)
{
    QStringList missing;
    const QString faults = result.faults.join(QLatin1Char('\n'));
    for (const auto &[name, text] : PlantChecks()) {
        const bool planted = options.plant == QLatin1String("all") ||
                             options.plant.split(QLatin1Char(',')).contains(name);
        if (planted && !faults.contains(text))
            missing << name;
    }
    return missing;
}

} // namespace crossings
