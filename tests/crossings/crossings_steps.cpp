#include "crossings_driver.h"
#include "socks5_proxy.h"
#include "table_emulator.h"
#include "table_game.h"
#include "test_lobby.h"
#include "wait.h"
#include "x11_session.h"

#include <QElapsedTimer>
#include <QLatin1Char>
#include <QLatin1String>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <cstdio>

namespace crossings {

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
    // A leave or close request may still be clearing the table for seconds.
    if (message == kLeave || message == kClose)
        leavePostedAt_ = clock_.elapsed();
    if (message == kQuery && queryAt_ < 0) {
        queryAt_ = clock_.elapsed();
        queryAnswersBefore_ = LobbyCount(false, 0x465) + LobbyCount(false, 0x400);
        queryBusyBefore_ = LobbyCount(false, 0x465);
        queryOut_ = out_;
    }
    if (message == kConnect) {
        watchdogOutAt_ = kNever;
        // The next table: a fresh one at the next login. After a way out anything may reach
        // the server from now on; during one, once that way out is over. A connect refused
        // before leaves the client at no table: the lobby asks again, unless no way out came
        // since the client was seated (the refused connect was a 0x16 on a seated table's):
        // then it still holds its seat, as a 0x16 on a seated table finds it.
        const bool holdsSeat = keptSeat_ >= 0 && !out_ && connectRefused_;
        table_->NewTableAtNextLogin(TableOptions(holdsSeat ? keptSeat_ : -1), holdsSeat);
        connectPostConnection_ = table_->CurrentConnection();
        departed_ = false;
        seated_ = false;
        afterWayOut_ = !holdsSeat;
        deadSince_ = -1;
        if (out_ || connectRefused_)
            out_ = false;
        else
            connectPending_ = true;
        connectRefused_ = false;
        awaitingLogin_ = true;
        awaitingLoginSince_ = clock_.elapsed();
        // Now and then the next table refuses the login.
        if (!calm_ && options_.plant.isEmpty() && Chance(3)) {
            const int result = Chance(50) ? 0 : 2;
            Step(QStringLiteral("the next table refuses the login (result %1)").arg(result));
            table_->RefuseNextLogin(result);
        }
    }
    if (!lobby_->PostToWindow(tableCaption_, message))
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
    ++result_.stepsTaken;
    // Where the watchdog is shortened, a hand falls silent past its bound now and then, in a
    // calm seed's later hands too.
    if (watchdogPasses_ > 0 && table_ && !out_ && !Calm() && silentUntil_ < 0 && Extra(4)) {
        const auto phase = table_->Game().CurrentPhase();
        if (phase == peers::TableGame::Phase::Claiming ||
            phase == peers::TableGame::Phase::Playing) {
            crossingInHand_ = true;
            SilenceStep(true);
            return;
        }
    }
    // Between the crossings the player plays along, so that hands reach their results. A run
    // that plants faults makes no crossing of its own.
    if (!options_.plant.isEmpty() || (x11_ && !out_ && !Chance(busyPercent_))) {
        PlayAlong();
        return;
    }
    crossingInHand_ = true;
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
    // A spectator's table plays itself.
    if (spectator_ && game.CurrentPhase() != peers::TableGame::Phase::Over) {
        SpectatorStep();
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
    static const std::array<std::pair<QPoint, const char *>, 9> kButtons{{
        {app_test::kStartButton, "start"},
        {app_test::kPlayButton, "play"},
        {app_test::kHintButton, "hint"},
        {app_test::kPassButton, "pass"},
        {app_test::kClaimButton, "claim"},
        {app_test::kDeclineButton, "decline"},
        {kLastTrickButton, "last trick"},
        {app_test::kScoreBoardButton, "score board"},
        {kHallOfFameButton, "hall of fame"},
    }};
    switch (Pick(12)) {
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
        if (Calm())
            ClickTable(kBare, 3, QStringLiteral("right click on the table"));
        else
            Key(Chance(30) ? "F1" : "Escape");
        break;
    case 7:
    case 8:
        if (Calm())
            RestoreTable();
        else
            ClickDialog();
        break;
    case 10:
    case 11:
        ChatStep();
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
        x11_->MoveTo(*origin + At(attempt % 2 ? QPoint(760, 140) : QPoint(230, 140)));
        Wait(80);
        const int before = pictures_[key];
        x11_->MoveTo(*origin + At(at));
        QElapsedTimer t;
        t.start();
        while (pictures_[key] == before && t.elapsed() < 800 && !clientEnded_)
            Wait(30);
        if (pictures_[key] != before) {
            Step(QStringLiteral("left click: %1").arg(what));
            x11_->Click(*origin + At(at), 1);
            lastClickAt_ = clock_.elapsed();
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
                                      QStringLiteral("^%1( — .*)?$").arg(tableCaption_)});
    if (found && !found->isEmpty()) {
        Step(QStringLiteral("the player brings the table window back"));
        x11_->RunList({QStringLiteral("windowactivate"), found->section(QLatin1Char('\n'), 0, 0)});
    }
}

void CrossingsRun::LobbyStep()
{
    // Until its first hand has ended, a calm table hears only the lobby's query.
    const int what = Calm() ? 2 : Pick(10);
    if (out_ || connectRefused_) {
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
        if (out_) {
            ConnectAgain();
        } else if (what == 9 && seated_ && !Calm() && Chance(30) &&
                   clock_.elapsed() - leavePostedAt_ > 5000) {
            ConnectOnSeatedTable();
        } else {
            Post(kQuery);
        }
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
    if (options_.longOutages && !Calm() && Chance(25)) {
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

void CrossingsRun::SilenceStep(bool outlast)
{
    // A silence that outlasts a shortened watchdog's bound: a crossing is often timed at the
    // watchdog's moment.
    int ms = Between(500, 6000);
    if (outlast)
        ms = int(WatchdogMs()) + ExtraBetween(1000, 5000);
    Step(QStringLiteral("server silent for %1 ms%2")
             .arg(ms)
             .arg(outlast ? QStringLiteral(" (longer than the watchdog's bound)") : QString()));
    table_->SetSilent(true);
    silentUntil_ = clock_.elapsed() + ms;
    if (outlast && Extra(70)) {
        const qint64 since = lastWrittenAt_ != kNever ? clock_.elapsed() - lastWrittenAt_ : 0;
        const qint64 at = std::max<qint64>(0, WatchdogMs() - since + ExtraBetween(-600, 600));
        QTimer::singleShot(int(at), this, [this] { WatchdogAmbush(); });
    }
}

void CrossingsRun::ServerStep()
{
    if (!table_ || table_->Done())
        return;
    if ((proxy_ || testProxy_) && !proxyGone_ && Chance(testProxy_ ? 45 : 20)) {
        ProxyStep();
        return;
    }
    // A spectated table that said what ends the client says nothing more of the kind.
    if (spectator_ && expectEndBy_ >= 0)
        return;
    // A spectated table ends the client in more ways than a seated one, and sooner.
    if (spectator_ && Extra(12)) {
        SpectatorEnding();
        return;
    }
    const int seat = table_->Game().LocalSeat();
    int pick = Pick(16);
    // Where the watchdog is shortened, the table falls silent in hands more often.
    const auto phase = table_->Game().CurrentPhase();
    const bool inHand =
        phase == peers::TableGame::Phase::Claiming || phase == peers::TableGame::Phase::Playing;
    if (watchdogPasses_ > 0 && inHand && !Calm() && Extra(35))
        pick = 4;
    // Until its first hand has ended, a calm table drops and falls silent or late briefly,
    // but sends no notice or departure.
    if (Calm() && pick >= 6 && pick <= 8)
        pick = 9;
    // The table's own events (6-8) come between the client's blocks as the table takes them:
    // while it holds them back (silent or late), it would judge a block the client sent before
    // the event as if it came after it.
    if (pick >= 6 && pick <= 8 && (silentUntil_ >= 0 || lateUntil_ >= 0))
        pick = 9;
    switch (pick) {
    case 0:
    case 1:
        Step(QStringLiteral("server drops the link"));
        table_->DropNow();
        break;
    case 2:
    case 3: {
        const int ms = options_.longOutages && !Calm() && Chance(25)
                           ? Between(66000, 80000)
                           : std::array{1500, 4000, 9000}[std::size_t(Pick(3))];
        Step(QStringLiteral("server unreachable for %1 ms").arg(ms));
        table_->SetUnreachable(true);
        unreachableUntil_ = clock_.elapsed() + ms;
        break;
    }
    case 4:
        SilenceStep(watchdogPasses_ > 0 && inHand && !Calm() && Extra(60));
        break;
    case 5: {
        const int ms = Between(100, 3500);
        Step(QStringLiteral("server answers %1 ms late for a while").arg(ms));
        table_->SetLateMs(ms);
        lateUntil_ = clock_.elapsed() + Between(2000, 10000);
        break;
    }
    case 6:
    case 7:
        Step(QStringLiteral("server notice (22)"));
        table_->Game().SendNotice(QStringLiteral("系统通知：本桌将在下一局后维护。"));
        break;
    case 8: {
        // A departure at any moment; a shortage of coins between games, where a table sends it
        // (after a result). A newcomer takes a seat left empty a few seconds later.
        const peers::TableGame &game = table_->Game();
        const bool betweenGames = game.CurrentPhase() == peers::TableGame::Phase::WaitingReady &&
                                  game.HandsFinished() > 0;
        // At a spectated table both end the client: where the link stands it is to end.
        const bool ends = spectator_ && table_->LinkUp();
        if (betweenGames && Chance(50)) {
            Step(QStringLiteral("a seat is short of coins (16)"));
            table_->Game().SendShortage(Chance(50) ? seat : (seat + 2) % 4);
            if (ends)
                ExpectEnd(QStringLiteral("the spectated table ended"),
                          QStringLiteral("a spectated table reported a shortage of coins (16)"));
        } else if (game.CurrentPhase() != peers::TableGame::Phase::Over &&
                   game.CurrentPhase() != peers::TableGame::Phase::Left) {
            const int other = (seat + 1 + Pick(3)) % 4;
            if (game.Present(other)) {
                Step(QStringLiteral("a computer seat leaves (21)"));
                table_->Game().SendDeparture(other);
                if (ends)
                    ExpectEnd(QStringLiteral("a player left the spectated table"),
                              QStringLiteral("a player left a spectated table (21)"));
            }
        }
        break;
    }
    case 13: {
        const int other = (seat + 1 + Pick(3)) % 4;
        Step(QStringLiteral("seat %1 says a line (19)").arg(other));
        table_->Game().SendChatLine(other, QStringLiteral("快点出牌"));
        break;
    }
    case 14: {
        const int other = (seat + 1 + Pick(3)) % 4;
        const int list = 1 + Pick(2);
        Step(QStringLiteral("seat %1 says stock phrase 1 of list %2 (19)").arg(other).arg(list));
        table_->Game().SendStockPhrase(other, list, 1, QStringLiteral("你好"));
        break;
    }
    case 15:
        EndingStep();
        break;
    default:
        // Mostly nothing from the server: the hand goes on.
        Step(QStringLiteral("the hand goes on"));
        break;
    }
}

} // namespace crossings
