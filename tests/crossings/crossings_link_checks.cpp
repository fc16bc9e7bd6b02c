#include "block_bytes.h"
#include "blocks.h"
#include "crossings_driver.h"
#include "socks5_proxy.h"
#include "table_emulator.h"
#include "table_game.h"
#include "trace_watch.h"
#include "x11_session.h"

#include <QByteArray>
#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstddef>

#include <cstdio>

namespace crossings {

// --- Checks of the link and its blocks ---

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
    if (result_.faults.isEmpty())
        result_.firstFaultMs = clock_.elapsed();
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
    // After a give-up the worker stays loaded with its timers stopped: a later loss of the
    // link in the same run starts no attempt.
    if (deadSince_ >= 0 && !awaitingLogin_)
        Fault(QStringLiteral("after a reconnection gave up, a later loss of the link started "
                             "an attempt (connection %1)")
                  .arg(connection));
    // A direct connect refused at the lobby's request is not made again: slot 2 only posts
    // 0x16 to the lobby until the lobby asks again.
    if (connectRefused_ && !proxy_ && !testProxy_)
        Fault(QStringLiteral("the client connected again (connection %1) after its connect at "
                             "the lobby's 0x16 was refused, before the lobby asked again")
                  .arg(connection));
    if (!out_)
        return;
    // Nothing reaches the server after a way out until the lobby's next 0x16.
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
    lastWrittenAt_ = clock_.elapsed();
    writtenAts_.push_back(lastWrittenAt_);
    if (writtenAts_.size() > 256)
        writtenAts_.pop_front();
    restoresAtLastBlock_ = LobbyRestores();
    // The client takes its seat from the first player block and keeps it until it leaves.
    if (keptSeat_ < 0 && peers::InstructionOf(block) == 20) {
        const int bit = peers::ByteAt(block, 6) & 15;
        keptSeat_ = bit & 8 ? 3 : bit & 4 ? 2 : bit & 2 ? 1 : 0;
    }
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
    // Into the notice's 2 s wait without the message loop.
    if (w->instruction == 22 && x11_ && options_.plant.isEmpty() && Chance(60))
        QTimer::singleShot(Between(150, 1900), this, [this] { NoticeAmbush(); });
    // A restore of the table window inside a 1 s countdown of away mode.
    if (w->instruction == 6 && peers::ByteAt(block, 11) == localBit && awayStyle_ && x11_ &&
        options_.plant.isEmpty() && Chance(12))
        QTimer::singleShot(Between(100, 900), this, [this] { AwayRestoreAmbush(); });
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
    x11_->Click(*origin + At(app_test::HandCard(card)), 1);
    x11_->MoveTo(*origin + At(kBare));
    x11_->RunList({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("20"),
                   QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("3")});
}

void CrossingsRun::OnReceived(int connection, const QByteArray &block)
{
    const int instruction = peers::InstructionOf(block);
    const bool first = connection != lastConnection_;
    lastConnection_ = connection;
    if (first) {
        const bool lobbyOpened = awaitingLogin_;
        if (instruction == 28 && !lobbyOpened && !out_)
            reconnectSent_ = true;
        if (instruction == 18) {
            lastLoginConnection_ = connection;
            awaitingLogin_ = false;
            reconnectSent_ = false;
        }
        if (instruction == 28 && (lobbyOpened || out_))
            reconnectFaultConnection_ = connection;
        if (instruction == 28 && lobbyOpened) {
            awaitingLogin_ = false;
            // A way out rebuilds the login block as start-up's (18) and forgets the table
            // left: the lobby's next table is logged in with a login, never a reconnect block.
            // Within one table the block stays a reconnect block from the first reconnection
            // attempt on, so a 0x16 on a seated table may send 28 once the client tried one.
            if (afterWayOut_ || !reconnectSent_) {
                Fault(QStringLiteral("a reconnection (28) in place of the login after the "
                                     "lobby's 0x16, on connection %1")
                          .arg(connection));
                reconnectedInPlaceOfLogin_ = true;
            }
        }
        if (instruction == 18 || instruction == 28) {
            loggedIn_.insert(connection);
            seated_ = true;
        } else {
            beforeLoginConnection_ = connection;
            // The first block of every connection is the login or reconnect block, written
            // straight to the socket once it stands.
            Fault(QStringLiteral("%1 reached the server before the login on connection %2")
                      .arg(instruction == 16 ? QStringLiteral("the leave block (16)")
                                             : QStringLiteral("instruction %1").arg(instruction))
                      .arg(connection));
        }
    }
    if (instruction == 19 && peers::ByteAt(block, 9) == 0)
        CheckSpectatorChat(block);
    CheckAfterWatchdog(connection, instruction);
    // The Enter key of the chat box sends one typed line per 800 ms (the send button and the
    // stock phrases are not limited; a player of the run sends typed lines with Enter only). A
    // spectator's Enter sends nothing: the check cannot apply.
    if (instruction == 19 && peers::ByteAt(block, 9) == 0 && !spectator_) {
        const qint64 now = clock_.elapsed();
        if (!chatTimes_.empty() && now - chatTimes_.back() < kChatRateRoomMs)
            Fault(QStringLiteral("two typed chat lines reached the table %1 ms apart: Enter "
                                 "sends one per 800 ms")
                      .arg(now - chatTimes_.back()));
        chatTimes_.push_back(now);
    }
    // After a way out no timer runs and the socket is closed: nothing reaches the server
    // until the lobby's connect request.
    if (out_ && connection > outConnections_)
        Fault(QStringLiteral("instruction %1 reached the server after a way out, on a new "
                             "connection %2, before the lobby's next 0x16")
                  .arg(instruction)
                  .arg(connection));
}

void CrossingsRun::OnTableMoment(const QString &name)
{
    if (spectator_ && (name == QLatin1String("leave") || name == QLatin1String("watcher-16")))
        CheckSpectatorSixteen(name);
    if (name == QLatin1String("leave")) {
        // Every way out sends the leave block once, when the link still stands, and then
        // clears the table; a ready is the same bytes, sent while the table waits for it.
        leaveTakenAt_ = clock_.elapsed();
        leaveConnection_ = table_->CurrentConnection();
        if (table_->Game().LeavesTaken() + plantedLeaves_ == 2)
            Fault(QStringLiteral("a second leave block (16) reached the server"));
    } else if (name == QLatin1String("login-refused")) {
        // A refused login ends the program at once; a refused reconnection after its box.
        ExpectEnd(QStringLiteral("login refused"), QStringLiteral("the table refused the login"));
    } else if (name == QLatin1String("reconnection-refused")) {
        ExpectEnd(QStringLiteral("reconnection refused"),
                  QStringLiteral("the table refused the reconnection"));
    } else if (name == QLatin1String("deal")) {
        crossingInHand_ = false;
    } else if (name == QLatin1String("result")) {
        result_.crossedHands += crossingInHand_;
    } else if (name == QLatin1String("departure")) {
        Step(QStringLiteral("(the table: a seat left)"));
    }
}

void CrossingsRun::CheckProxySessions()
{
    if (!testProxy_)
        return;
    const auto &sessions = testProxy_->Sessions();
    for (; proxySessionsChecked_ < sessions.size(); ++proxySessionsChecked_) {
        const peers::ProxySession &p = *sessions[proxySessionsChecked_];
        if (!p.tunnelUp && !p.clientClosed)
            return; // under way: looked at again
        CheckProxySession(p);
    }
}

void CrossingsRun::CheckProxySession(const peers::ProxySession &p)
{
    // Before the tunnel stands the client writes the three requests of the handshake and
    // nothing else: the login block goes through the tunnel once it stands.
    const qsizetype handshake = p.greeting.size() + p.authRequest.size() + p.connectRequest.size();
    if (p.beforeTunnel.size() > handshake)
        Fault(QStringLiteral("%1 bytes beside the handshake were written into proxy "
                             "session %2 before its tunnel stood")
                  .arg(p.beforeTunnel.size() - handshake)
                  .arg(p.index));
}

} // namespace crossings
