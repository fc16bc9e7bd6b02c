// The spectator's table and the silence watchdog: a spectator's steps (chat with Enter, the send
// button and the stock phrases, the exit button, away mode) and its checks (the Enter key sends
// nothing, the send button does, no ready countdown, no exit warning, no 16 that nothing asked
// for); the watchdog's crossings (lobby requests, clicks and drops timed at its moment) and its
// checks (not before its bound, not long after it, nothing sent after its way out).
#include "crossings_driver.h"
#include "table_emulator.h"
#include "table_game.h"
#include "test_lobby.h"
#include "x11_session.h"

#include <QByteArray>
#include <QLatin1Char>
#include <QLatin1String>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace crossings {

namespace {

// Since the table's last block, when it wrote none yet: long enough for any bound.
constexpr qint64 kNoBlockYet = std::numeric_limits<qint64>::max();
// A trace line's moment as the run reckons it may be this late: a block written that much
// before it may have come after the line.
constexpr qint64 kTraceLagRoomMs = 200;

// The text of a typed line as the table took it (its GBK bytes up to the first 0), of which
// the run's own texts, plain ASCII, are the end.
QByteArray TypedText(const QByteArray &block)
{
    QByteArray text = block.mid(16, 200);
    const qsizetype end = text.indexOf('\0');
    return end < 0 ? text : text.left(end);
}

} // namespace

void CrossingsRun::SpectatorStep()
{
    // A spectator watches; now and then it chats, looks at the boards, opens the exit
    // confirmation or goes away. Most watches end in one of the table's endings once a few
    // hands have been played.
    if (endAfterHands_ > 0 && int(table_->Hands().size()) >= endAfterHands_ && Extra(35)) {
        SpectatorEnding();
        return;
    }
    const int what = ExtraBetween(0, 99);
    if (what < 25)
        SpectatorChatStep();
    else if (what < 30)
        ClickTable(kExitButton, 1, QStringLiteral("the exit button (a spectator)"));
    else if (what < 36)
        ClickTable(Extra(50) ? app_test::kScoreBoardButton : kHallOfFameButton, 1,
                   QStringLiteral("a board's button (a spectator)"));
    else if (what < 40 && awayStyle_ && Table())
        Key("F1");
}

void CrossingsRun::SpectatorEnding()
{
    // Once a hand has ended in the run, with the link up and no fault of the server under way:
    // a player leaves or runs short of coins, and the spectator's client ends.
    peers::TableGame &game = table_->Game();
    const auto phase = game.CurrentPhase();
    if (expectEndBy_ >= 0 || table_->Hands().empty() || !table_->LinkUp() || silentUntil_ >= 0 ||
        lateUntil_ >= 0 || table_->Unreachable() || phase == peers::TableGame::Phase::Over ||
        phase == peers::TableGame::Phase::Left)
        return;
    const int seat = game.LocalSeat();
    const int other = (seat + 1 + ExtraBetween(0, 2)) % 4;
    switch (ExtraBetween(0, 4)) {
    case 0:
        // Instruction 16's report that players left: the message, then the end.
        Step(QStringLiteral("a spectated table reports that seat %1 left (16)").arg(other));
        game.SendPlayersLeft(1 << other | (Extra(30) ? 1 << (seat + 2) % 4 : 0));
        ExpectEnd(QStringLiteral("the spectated table ended"),
                  QStringLiteral("a spectated table reported that players left (16)"));
        break;
    case 1:
        // A single departure ends the program at once.
        if (!game.Present(other))
            return;
        Step(QStringLiteral("seat %1 leaves a spectated table (21)").arg(other));
        game.SendDeparture(other);
        ExpectEnd(QStringLiteral("a player left the spectated table"),
                  QStringLiteral("a player left a spectated table (21)"));
        break;
    case 2:
        // A shortage, which a table sends between games.
        if (phase != peers::TableGame::Phase::WaitingReady || game.HandsFinished() == 0)
            return;
        Step(QStringLiteral("a spectated table reports a shortage of coins (16)"));
        game.SendShortage(Extra(50) ? seat : other);
        ExpectEnd(QStringLiteral("the spectated table ended"),
                  QStringLiteral("a spectated table reported a shortage of coins (16)"));
        break;
    case 3:
        // The watched seat's player leaves: the report names the client's own seat.
        Step(QStringLiteral("the watched seat's player leaves (21)"));
        game.SendLocalLeft();
        ExpectEnd(QStringLiteral("the local player left the table"),
                  QStringLiteral("the watched seat's player left (21)"));
        break;
    default:
        Step(QStringLiteral("a spectated table reports that the watched seat left (16)"));
        game.SendPlayersLeft(1 << seat);
        ExpectEnd(QStringLiteral("unload"),
                  QStringLiteral("a spectated table reported that the watched seat left (16)"));
        break;
    }
}

void CrossingsRun::TypeIntoChatBox(const QString &text)
{
    // A spectator's Enter leaves the box as it was: what the box held goes first.
    ClickTable(kChatBox, 1, QStringLiteral("the chat box"));
    x11_->Key("ctrl+a");
    x11_->Key("BackSpace");
    Step(QStringLiteral("types \"%1\"").arg(text));
    x11_->RunList({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
}

void CrossingsRun::SpectatorChatStep()
{
    if (!x11_ || !Table())
        return;
    const int what = ExtraBetween(0, 99);
    if (what < 40) {
        const QString text = QStringLiteral("enter %1").arg(ExtraBetween(0, 99999));
        TypeIntoChatBox(text);
        Step(QStringLiteral("Enter in the chat box (a spectator's does nothing)"));
        enterLines_.insert(text);
        x11_->Key("Return");
        return;
    }
    if (what < 80) {
        const QString text = QStringLiteral("button %1").arg(ExtraBetween(0, 99999));
        TypeIntoChatBox(text);
        // Judged only where nothing of the link or the table stands in the way.
        const bool clear = seated_ && !out_ && table_->LinkUp() && !reconnecting_ &&
                           silentUntil_ < 0 && lateUntil_ < 0 && !table_->Unreachable() &&
                           !clientEnded_;
        // A line that a spectator's Enter left in the box may go with this press (a click of
        // another step may have taken the focus from the box before it was emptied): from now
        // on it is the send button's.
        enterLines_.clear();
        ClickTable(kSendButton, 1, QStringLiteral("the send button"));
        if (clear)
            buttonLines_.push_back(
                {text, clock_.elapsed(), table_->CurrentConnection(), result_.wayOuts, linkDrops_});
        return;
    }
    PhraseStep();
}

void CrossingsRun::CheckSpectatorChat(const QByteArray &block)
{
    const QByteArray text = TypedText(block);
    for (ButtonLine &b : buttonLines_)
        if (text.endsWith(b.text.toLatin1()))
            arrivedLines_.insert(b.text);
    // A spectator's Enter does nothing at all; its send button and the phrases still send.
    if (spectator_)
        for (const QString &e : enterLines_)
            if (text.endsWith(e.toLatin1()))
                Fault(QStringLiteral("a spectator's Enter sent the typed line \"%1\" (a "
                                     "spectator's Enter does nothing)")
                          .arg(e));
}

void CrossingsRun::CheckSendButtonLines()
{
    const qint64 now = clock_.elapsed();
    std::vector<ButtonLine> still;
    for (ButtonLine &b : buttonLines_) {
        if (arrivedLines_.count(b.text)) {
            ++buttonLinesJudged_;
            ++buttonLinesArrived_;
        } else if (now - b.at <= kSendButtonRoomMs) {
            still.push_back(std::move(b));
        } else if (b.wayOuts == result_.wayOuts && b.drops == linkDrops_ &&
                   b.connection == table_->CurrentConnection() && !clientEnded_) {
            ++buttonLinesJudged_;
        }
    }
    buttonLines_ = std::move(still);
}

void CrossingsRun::JudgeSendButtonLines()
{
    // A click may miss the chat box now and then (a dialog over it); a send button that
    // never sends is the client's.
    if (buttonLinesJudged_ > 0)
        Step(QStringLiteral("(lines sent with the send button while the table stood: %1, of "
                            "which %2 reached the table)")
                 .arg(buttonLinesJudged_)
                 .arg(buttonLinesArrived_));
    if (buttonLinesJudged_ >= kSendButtonLinesJudged && buttonLinesArrived_ == 0)
        Fault(QStringLiteral("none of %1 lines sent with the send button while the table stood "
                             "reached the table (a spectator's send button sends)")
                  .arg(buttonLinesJudged_));
}

void CrossingsRun::CheckSpectatorSixteen(const QString &moment)
{
    // A spectated table has no ready countdown: a 16 of the spectator is a ready it pressed
    // or a leave that a press, a request or a dialog's button asked for.
    const qint64 asked = std::max({startPressAt_, leavePostedAt_, dialogClickAt_});
    const qint64 since = clock_.elapsed() - asked;
    if (since > kSpectatorLeaveRoomMs)
        Fault(QStringLiteral("a spectator sent a 16 (%1) that no press, request or dialog asked "
                             "for in %2 s: a spectated table has no ready countdown")
                  .arg(moment)
                  .arg(since / 1000));
}

// --- The silence watchdog ---

void CrossingsRun::ConnectOnSeatedTable()
{
    // A 0x16 on a seated table: the client connects again with its login block as it stands.
    // It keeps its seat until it leaves the table, so the server seats a login at a fresh game
    // in the same seat, and a reconnect block (the client tried a reconnection at this table)
    // resumes the game it left.
    Step(QStringLiteral("lobby posts 0x16 on a seated table"));
    table_->NewTableAtNextLogin(TableOptions(table_->Game().LocalSeat()), true);
    departed_ = false;
    seated_ = false;
    afterWayOut_ = false;
    awaitingLogin_ = true;
    awaitingLoginSince_ = clock_.elapsed();
    watchdogOutAt_ = kNever;
    if (!lobby_->PostToWindow(tableCaption_, kConnect))
        Step(QStringLiteral("(no table window to post to)"));
}

void CrossingsRun::WatchdogAmbush()
{
    if (!table_ || table_->Done() || clientEnded_ || out_)
        return;
    // At the watchdog's moment, give or take: what comes just before it is handled first, what
    // comes just after it meets a cleared table.
    const QString moment = QStringLiteral("at the watchdog's moment");
    const int what = ExtraBetween(0, 7);
    if (what < 4) {
        CrossAt(what, moment);
    } else if (what == 4) {
        if (seated_ && clock_.elapsed() - leavePostedAt_ > 5000)
            ConnectOnSeatedTable();
    } else if (what < 7) {
        CrossAt(what - 1, moment);
    } else {
        Key("Escape");
    }
}

void CrossingsRun::OnWatchdogLine(const TraceLine &line)
{
    // A hand without a whole block for the bound's passes of the receive slot, each of two
    // ticks of 50 ms: the watchdog never clears the table sooner. It is judged at the moment
    // the client wrote its line, not when the run read it: a block the table wrote in between
    // came too late to be taken.
    const int passes = watchdogPasses_ ? watchdogPasses_ : 5000;
    const qint64 at = line.ms > 0 && traceOffset_ != std::numeric_limits<qint64>::max()
                          ? line.ms + traceOffset_
                          : clock_.elapsed();
    qint64 last = kNever;
    for (const qint64 w : writtenAts_)
        if (w <= at - kTraceLagRoomMs)
            last = w;
    const qint64 since = last == kNever ? kNoBlockYet : at - last;
    if (since < passes * kLeastPassMs)
        Fault(QStringLiteral("the silence watchdog cleared the table %1 ms after the table's last "
                             "block; %2 passes of the receive slot take %3 ms at least")
                  .arg(since)
                  .arg(passes)
                  .arg(passes * kLeastPassMs));
    watchdogLineAt_ = clock_.elapsed();
    ++result_.watchdogOuts;
}

void CrossingsRun::CheckWatchdogLate(bool planted)
{
    // A hand that hears nothing from the table for twice the bound and more is cleared by the
    // watchdog; the room is for a loaded machine.
    if (watchdogPasses_ == 0 || !inHand_ || out_ || watchdogLineAt_ != kNever ||
        lastWrittenAt_ == kNever)
        return;
    const auto phase = table_->Game().CurrentPhase();
    if (!planted && phase != peers::TableGame::Phase::Claiming &&
        phase != peers::TableGame::Phase::Playing)
        return;
    const qint64 since = clock_.elapsed() - lastWrittenAt_;
    if (since <= 2 * WatchdogMs() + 15000)
        return;
    Fault(QStringLiteral("the table said nothing to the client for %1 s in a hand, and the "
                         "silence watchdog (%2 passes) did not clear the table")
              .arg(since / 1000)
              .arg(watchdogPasses_));
    inHand_ = false;
}

void CrossingsRun::CheckAfterWatchdog(int connection, int instruction)
{
    // The watchdog's way out sends no leave (the link counts as dead) and clears the table:
    // timers off, socket closed. Nothing reaches the server until the lobby's next 0x16.
    if (watchdogOutAt_ == kNever || clock_.elapsed() - watchdogOutAt_ <= kAfterWayOutRoomMs)
        return;
    Fault(QStringLiteral("instruction %1 reached the server (connection %2) %3 ms after the "
                         "silence watchdog cleared the table, before the lobby's next 0x16")
              .arg(instruction)
              .arg(connection)
              .arg(clock_.elapsed() - watchdogOutAt_));
    watchdogOutAt_ = kNever;
}

} // namespace crossings
