/*
 * Serves one client socket at a time. Accept replaces any earlier connection, and Read cuts the
 * byte stream into fixed-size blocks and passes each to Handle, either now or later. Handle
 * answers logins and reconnections itself and feeds every other block to the TableGame. What the
 * game says comes back through Write, which holds blocks while the link is down and stamps each
 * block it sends, recording it by tag so a later reconnection can be checked. Pace drives the
 * computer seats on a single-shot timer, while OnMoment and OnHandEnd inject the faults and
 * endings the options ask for.
 */
#include "table_emulator.h"

#include "block_bytes.h"
#include "blocks.h"
#include "deck.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QLatin1String>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace peers {

namespace {

// Reads the account from bytes 16 to 31 of the login, cut at the first NUL: "abc" followed by
// zeros gives "abc", and 16 non-NUL bytes are kept whole.
QByteArray Account(const QByteArray &login)
{
    QByteArray a = login.mid(16, 16);
    const int end = a.indexOf('\0');
    return end < 0 ? a : a.left(end);
}

} // namespace

TableEmulator::TableEmulator(const Options &options, QObject *parent)
    : QObject(parent)
    , options_(options)
    , game_(options.game)
    , server_(new QTcpServer(this))
    , pace_(new QTimer(this))
{
    // Every time on the emulator (deal times, answer times, link-down time) is measured from here.
    clock_.start();
    pace_->setSingleShot(true);
    connect(pace_, &QTimer::timeout, this, &TableEmulator::Pace);
    connect(server_, &QTcpServer::newConnection, this, &TableEmulator::Accept);
    WireGame();
}

void TableEmulator::WireGame()
{
    // Run again after each fresh table, since assigning a new TableGame replaces these callbacks.
    game_.sendToClient = [this](const QByteArray &b) { Write(b); };
    game_.log = [this](const QString &line) { Log(line); };
    game_.onMoment = [this](const QString &name) { OnMoment(name); };
    game_.onHandEnd = [this](const HandSummary &s) { OnHandEnd(s); };
}

void TableEmulator::NewTableAtNextLogin(const TableGame::Options &game, bool reconnectKeeps)
{
    // Only recorded here; FreshTable rebuilds the table when the next login or reconnect block
    // reaches Handle.
    freshTable_ = true;
    reconnectKeeps_ = reconnectKeeps;
    freshOptions_ = game;
}

TableEmulator::~TableEmulator() = default;

bool TableEmulator::Listen(quint16 port)
{
    // With port 0 the system picks one, and the chosen port is kept so SetUnreachable can listen
    // on it again.
    if (!server_->listen(QHostAddress::LocalHost, port))
        return false;
    port_ = server_->serverPort();
    return true;
}

quint16 TableEmulator::Port() const
{
    return port_;
}

void TableEmulator::Log(const QString &line)
{
    if (log_)
        log_(line);
}

void TableEmulator::Accept()
{
    while (QTcpSocket *next = server_->nextPendingConnection()) {
        ++connections_;
        // The previous socket's signals are cut before it is aborted, so its disconnect cannot
        // mark the new link down.
        if (socket_) {
            socket_->disconnect(this);
            socket_->abort();
            socket_->deleteLater();
        }
        socket_ = next;
        socket_->setParent(this);
        // A partial block from the old connection must not prefix the new one's bytes, and the
        // link stays down until a login or reconnection is answered.
        inbox_.clear();
        LinkDown();
        Log(QStringLiteral("connection %1").arg(connections_));
        if (onAccepted)
            onAccepted(connections_);
        connect(socket_, &QTcpSocket::readyRead, this, &TableEmulator::Read);
        // The captured socket lets a late disconnect of a replaced socket be ignored.
        connect(socket_, &QTcpSocket::disconnected, this, [this, s = socket_] {
            if (s != socket_)
                return;
            LinkDown();
            Log(QStringLiteral("the link is down"));
        });
    }
}

void TableEmulator::Read()
{
    if (!socket_)
        return;
    inbox_.append(socket_->readAll());
    // Blocks are taken only whole: a trailing part waits in the inbox for the next read. Nothing
    // more is taken once the run is done.
    while (inbox_.size() >= kBlockSize && !done_) {
        const QByteArray block = inbox_.left(kBlockSize);
        inbox_.remove(0, kBlockSize);
        if (onReceived)
            onReceived(connections_, block);
        // Once anything is queued, every later block queues too, so order is kept. While silent no
        // timer starts; SetSilent starts one per queued block when silence ends.
        if (silent_ || lateMs_ > 0 || !queued_.empty()) {
            queued_.push_back({connections_, block});
            if (!silent_)
                QTimer::singleShot(lateMs_, this, &TableEmulator::HandleQueued);
        } else {
            Handle(block);
        }
    }
}

void TableEmulator::HandleQueued()
{
    if (silent_ || queued_.empty() || done_)
        return;
    // Each timer handles only the queue's front, so N timers handle N blocks in arrival order.
    const Queued next = queued_.front();
    queued_.erase(queued_.begin());
    // A block of a connection that has gone is gone with it.
    if (next.connection == connections_)
        Handle(next.block);
}

void TableEmulator::FreshTable()
{
    // Without new options the seed is stepped, e.g. 5 becomes 5*31+17 = 172, so each fresh table
    // deals differently.
    if (freshTable_)
        options_.game = freshOptions_;
    else
        options_.game.seed = options_.game.seed * 31 + 17;
    // Everything tied to the old table is reset, including held blocks, the deal time and whether
    // the link was dropped at a moment.
    freshTable_ = reconnectKeeps_ = false;
    game_ = TableGame(options_.game);
    WireGame();
    held_.clear();
    dealWrittenAt_ = -1;
    freshThread_ = true;
    seated_ = readySeen_ = halted_ = dropped_ = false;
    Log(QStringLiteral("a fresh table"));
}

void TableEmulator::Handle(const QByteArray &block)
{
    const int instruction = InstructionOf(block);
    // A login seats the client afresh at a fresh table, whatever it left. A reconnect block in
    // place of the login at the lobby's next table (the client kept its old table's identity)
    // is answered with the reconnection reply and seated there all the same, as a table server
    // does; the driver judges it.
    if (freshTable_ && reconnectKeeps_ && instruction == 28)
        freshTable_ = false;
    // A login while seated, or a reconnect block while a fresh table is pending and not kept,
    // counts as a fresh login. A login while a fresh table is pending also rebuilds the table.
    const bool freshLogin = (instruction == 18 && seated_) || (freshTable_ && instruction == 28);
    if (freshLogin || (freshTable_ && instruction == 18))
        FreshTable();
    // A refusal applies once: refuseLogin_ returns to -1 so the next login succeeds.
    if (instruction == 18 && refuseLogin_ >= 0) {
        Log(QStringLiteral("the login refused"));
        linkUp_ = SocketOpen();
        Write(LoginReply(options_.turnSeconds, {}, refuseLogin_, game_.ReconnectTag()));
        refuseLogin_ = -1;
        if (onMoment)
            onMoment(QStringLiteral("login-refused"));
        return;
    }
    if (instruction == 28 && !freshLogin && refuseReconnection_) {
        Log(QStringLiteral("the reconnection refused"));
        refuseReconnection_ = false;
        linkUp_ = SocketOpen();
        Write(ReconnectReply(0));
        if (onMoment)
            onMoment(QStringLiteral("reconnection-refused"));
        return;
    }
    // The client is seated only once per table. Later logins or reconnect blocks on it only get
    // the reply and the held blocks.
    if (instruction == 18 || (instruction == 28 && freshLogin)) {
        Log(instruction == 18 ? QStringLiteral("login")
                              : QStringLiteral("a reconnect block in place of the login"));
        linkUp_ = SocketOpen();
        Write(instruction == 18 ? LoginReply(options_.turnSeconds, {}, 1, game_.ReconnectTag())
                                : ReconnectReply(1));
        if (!seated_) {
            seated_ = true;
            UpdateDealing();
            game_.SeatPlayers(Account(block));
            if (options_.autoStart && !game_.Spectated())
                game_.ReadyLocalSeat();
        }
        Flush();
    } else if (instruction == 28) {
        const int tag = ByteAt(block, 260) | ByteAt(block, 261) << 8;
        const std::uint32_t thread = Le32At(block, 268);
        // With stepTags the tag is checked against the recorded writes through TagTaken; otherwise
        // it must equal the game's reconnect tag.
        const int expectedTag = options_.stepTags ? lastTag_ : game_.ReconnectTag();
        // The client knows the thread number of the game whose blocks it dispatched: a block
        // it never took may have begun the next game, and a login that left no table (the
        // lobby's connect on a seated table) keeps the number of the game before; one after a
        // way out starts at 0.
        const Written *taken = options_.stepTags ? WrittenWithTag(tag) : nullptr;
        const std::uint32_t expectedThread = game_.ThreadNo();
        // The thread must match the game's, or the thread recorded with the accepted tag, or be 0
        // when that tag was written before any deal on this table. A failure is answered with a
        // refusal and ends the run.
        if ((options_.stepTags ? !TagTaken(tag) : tag != expectedTag) ||
            (thread != expectedThread &&
             !(taken && (thread == taken->thread || (taken->freshTable && thread == 0))))) {
            Write(ReconnectReply(0));
            Error(QStringLiteral("a reconnection with tag %1 and thread %2 (given %3 and %4)")
                      .arg(tag)
                      .arg(thread)
                      .arg(expectedTag)
                      .arg(expectedThread));
            return;
        }
        ++reconnections_;
        Log(QStringLiteral("reconnection %1").arg(reconnections_));
        if (options_.stepTags && tag != lastTag_)
            Log(QStringLiteral("(its tag %1: the client had not taken the blocks after it)")
                    .arg(tag));
        linkUp_ = SocketOpen();
        Write(ReconnectReply(1));
        Flush();
    } else {
        // The first answer after a turn-giving write closes the timing. askedAt_ returns to -1 so
        // a second answer is not counted.
        if (askedAt_ >= 0 && (instruction == 2 || instruction == 7 || instruction == 16)) {
            answerTimes_.push_back(clock_.elapsed() - askedAt_);
            askedAt_ = -1;
        }
        // The first ready of the run lets the dealing begin when it waited for it.
        if (instruction == 16)
            readySeen_ = true;
        UpdateDealing();
        // At a spectated table, a watcher's ready during claiming or playing is swallowed in three
        // cases: the deal is still held, it went to an earlier connection, or it went out less
        // than watcherReadyRoomMs ago.
        if (game_.Spectated() && instruction == 16 && ByteAt(block, 6) != 0 &&
            (game_.CurrentPhase() == TableGame::Phase::Claiming ||
             game_.CurrentPhase() == TableGame::Phase::Playing) &&
            (dealWrittenAt_ < 0 || dealConnection_ != connections_ ||
             clock_.elapsed() - dealWrittenAt_ < options_.watcherReadyRoomMs)) {
            // (A deal of an earlier connection: a lobby's connect in between may have ended the
            // game for the client, whose start button then sends its ready.)
            Log(QStringLiteral("the watcher's 16 before it took the deal"));
            OnMoment(QStringLiteral("watcher-16"));
            return;
        }
        QString why;
        if (!game_.Receive(block, &why)) {
            Error(why);
            return;
        }
        // The run ends once enough hands are finished and the local seat is ready again.
        if (options_.hands && game_.HandsFinished() >= options_.hands && game_.LocalReady()) {
            Finish();
            return;
        }
    }
    // Restarted only when idle, so blocks arriving quickly do not keep pushing the computer's next
    // move back.
    if (!pace_->isActive())
        pace_->start(options_.delayMs);
}

void TableEmulator::Write(const QByteArray &block)
{
    const bool deal = InstructionOf(block) == 1;
    // Held blocks go out again through Flush, which calls this method, so a held deal is timed
    // when it is actually sent.
    if (!linkUp_ || silent_ || !socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        held_.push_back(block);
        if (deal)
            dealWrittenAt_ = -1;
        return;
    }
    if (deal) {
        dealWrittenAt_ = clock_.elapsed();
        dealConnection_ = connections_;
    }
    const QByteArray stamped = Stamped(block);
    socket_->write(stamped);
    if (onWritten)
        onWritten(stamped);
    const int instruction = InstructionOf(block);
    // local is the seat's bit, e.g. seat 2 gives 4. Writes that give that seat a turn start the
    // answer clock.
    const int local = 1 << game_.LocalSeat();
    if ((instruction == 2 && ByteAt(block, 6) == local) ||
        (instruction == 6 && ByteAt(block, 11) == local && ByteAt(block, 13) != 10) ||
        (instruction == 16 && ByteAt(block, 15) == 0))
        askedAt_ = clock_.elapsed();
}

QByteArray TableEmulator::Stamped(QByteArray block)
{
    // The reconnection reply's tag is never kept.
    if (InstructionOf(block) == 29)
        return block;
    // Without stepTags the tag the game put in the block is only remembered.
    if (!options_.stepTags) {
        lastTag_ = ByteAt(block, 260) | ByteAt(block, 261) << 8;
        return block;
    }
    // Tags start at 0x1000, and masking with 0xEFFF keeps the sum at most 0xFFFF. The tag is
    // stored low byte first at offsets 260 and 261.
    lastTag_ = 0x1000 + (nextTag_++ & 0xEFFF);
    block[260] = static_cast<char>(lastTag_ & 0xFF);
    block[261] = static_cast<char>(lastTag_ >> 8);
    Written w;
    w.instruction = InstructionOf(block);
    w.hand = game_.ClientHand();
    std::sort(w.hand.begin(), w.hand.end());
    w.multiplier = game_.Current().multiplier;
    w.bombs = game_.Current().bombs;
    std::sort(w.bombs.begin(), w.bombs.end());
    w.at = clock_.elapsed();
    // A deal or a next-game block (16 with 2 in byte 15) carries the thread number the client will
    // know. Every later write records it until the next such block.
    if (w.instruction == 1 || (w.instruction == 16 && ByteAt(block, 15) == 2)) {
        threadWritten_ = Le32At(block, 268);
        freshThread_ = false;
    }
    w.thread = threadWritten_;
    w.freshTable = freshThread_;
    written_[lastTag_] = std::move(w);
    return block;
}

bool TableEmulator::SocketOpen() const
{
    // A block held back (silent, late) may be handled after its connection closed: answering
    // it brings no link up.
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void TableEmulator::LinkDown()
{
    // Only the first drop sets downAt_, so TagTaken measures from when the link actually went
    // down.
    if (linkUp_)
        downAt_ = clock_.elapsed();
    linkUp_ = false;
}

bool TableEmulator::TagTaken(int tag) const
{
    // A reconnect block carries the tag of the last block that the client dispatched. Blocks
    // written shortly before the link went down may never have been: still on their way, or
    // waiting in its receive ring while a handler waited, which a connection through a proxy
    // empties. An older tag is a fault.
    if (tag == lastTag_)
        return true;
    const auto it = written_.find(tag);
    if (it == written_.end())
        return false;
    const auto next = std::next(it);
    // The tag is accepted when the block recorded right after it was written no earlier than
    // untakenRoomMs before the drop. With the link down at 20000 ms and 5000 ms of room, a next
    // block written at 15000 ms or later accepts it.
    return next != written_.end() && next->second.at >= downAt_ - options_.untakenRoomMs;
}

const TableEmulator::Written *TableEmulator::WrittenWithTag(int tag) const
{
    const auto it = written_.find(tag);
    return it == written_.end() ? nullptr : &it->second;
}

void TableEmulator::DropNow()
{
    // Nothing happens when the link is already down.
    if (!linkUp_)
        return;
    Log(QStringLiteral("dropping the link"));
    LinkDown();
    Drop();
}

bool TableEmulator::SetUnreachable(bool on)
{
    // Repeating the current state does nothing and reports success. Coming back returns whether
    // listening on the old port succeeded.
    if (on == unreachable_)
        return true;
    unreachable_ = on;
    if (on) {
        Log(QStringLiteral("unreachable"));
        server_->close();
        DropNow();
        return true;
    }
    Log(QStringLiteral("reachable again"));
    return server_->listen(QHostAddress::LocalHost, port_);
}

void TableEmulator::SetSilent(bool on)
{
    if (on == silent_)
        return;
    silent_ = on;
    Log(on ? QStringLiteral("silent") : QStringLiteral("answering again"));
    if (on)
        return;
    // One timer per queued block, each handling the front, drains the queue in order.
    for (std::size_t i = 0; i < queued_.size(); ++i)
        QTimer::singleShot(lateMs_, this, &TableEmulator::HandleQueued);
    Flush();
    if (!pace_->isActive())
        pace_->start(options_.delayMs);
}

void TableEmulator::Flush()
{
    if (!linkUp_ || silent_)
        return;
    // Swapped out first because Write appends to held_ again when the socket is not connected.
    std::vector<QByteArray> held;
    held.swap(held_);
    for (const QByteArray &b : held)
        Write(b);
}

void TableEmulator::Pace()
{
    if (done_)
        return;
    // One computer move per tick. The timer keeps polling while a computer is due, even while the
    // link is down or silent, so play resumes on its own.
    if (linkUp_ && !silent_ && game_.ComputerToAct())
        game_.ActForComputer();
    if (game_.ComputerToAct())
        pace_->start(options_.delayMs);
}

void TableEmulator::OnMoment(const QString &name)
{
    if (onMoment)
        onMoment(name);
    // After a departure, every seat is offered to a newcomer once newcomerMs passes.
    if (name == QLatin1String("departure") && options_.newcomerMs > 0)
        QTimer::singleShot(options_.newcomerMs, this, [this] {
            for (int s = 0; s < kSeats; ++s)
                game_.SeatNewcomer(s);
            if (!pace_->isActive())
                pace_->start(options_.delayMs);
        });
    // This and the stock phrase below fire only at the first deal of hand 1.
    if (options_.malformed && name == QLatin1String("deal") && game_.Current().number == 1 &&
        game_.Current().deals == 1)
        game_.SendMalformed();
    if (options_.phraseNumber && name == QLatin1String("deal") && game_.Current().number == 1 &&
        game_.Current().deals == 1)
        QTimer::singleShot(options_.delayMs, this, [this] {
            game_.SendStockPhrase((game_.LocalSeat() + 1) % kSeats, options_.phraseList,
                                  options_.phraseNumber, options_.phraseText);
        });
    // The drop happens at most once per table; FreshTable resets dropped_.
    if (dropped_ || options_.dropAt.isEmpty() || name != options_.dropAt ||
        game_.Current().number != options_.dropHand)
        return;
    dropped_ = true;
    // Everything said from here on waits for the reconnection.
    Log(QStringLiteral("dropping the link at %1").arg(name));
    // The link is marked down at once so everything the table says from now is held. The
    // disconnect itself runs later from the event loop, and only if the link was up.
    const bool wasUp = linkUp_;
    LinkDown();
    if (wasUp)
        QTimer::singleShot(0, this, &TableEmulator::Drop);
}

// Dealing needs the table not halted, a start (auto start, a ready seen or a watcher), and the
// hand limit not reached; e.g. hands 3 with 3 finished stops it.
void TableEmulator::UpdateDealing()
{
    // A spectated table plays on whatever its watcher does.
    game_.SetDealing(!halted_ && (options_.autoStart || readySeen_ || game_.Spectated()) &&
                     (!options_.hands || game_.HandsFinished() < options_.hands));
}

void TableEmulator::Drop()
{
    // Graceful: what was written is sent before the socket closes.
    if (socket_)
        socket_->disconnectFromHost();
}

void TableEmulator::OnHandEnd(const HandSummary &summary)
{
    hands_.push_back(summary);
    Log(QStringLiteral("summary ") + summary.Text(game_.Seats()));
    emit HandEnded(summary.number);
    const int n = summary.number;
    UpdateDealing();
    // The 20 s timer ends the run even if no ready comes, and Finish does nothing if it already
    // ran.
    if (options_.hands && n >= options_.hands) {
        // A client that does not answer with ready is done all the same.
        QTimer::singleShot(20000, this, &TableEmulator::Finish);
    }
    const int localSeat = game_.LocalSeat();
    // A table that loses a player deals no more.
    if (options_.departAfter == n || options_.shortageAfter == n) {
        // Halting stops further deals before the departure or shortage is sent.
        halted_ = true;
        UpdateDealing();
    }
    if (options_.noticeAfter == n)
        QTimer::singleShot(options_.delayMs, this, [this] {
            game_.SendNotice(QStringLiteral("系统通知：本桌将在下一局后维护。"));
        });
    // The seat after the local one leaves, and the run ends 3 s later.
    if (options_.departAfter == n)
        QTimer::singleShot(options_.delayMs, this, [this, localSeat] {
            game_.SendDeparture((localSeat + 1) % kSeats);
            QTimer::singleShot(3000, this, &TableEmulator::Finish);
        });
    if (options_.shortageAfter == n)
        QTimer::singleShot(options_.delayMs, this, [this, localSeat] {
            game_.SendShortage(localSeat);
            QTimer::singleShot(3000, this, &TableEmulator::Finish);
        });
}

void TableEmulator::Error(const QString &why)
{
    // Any error ends the run, so its exit code becomes 1.
    errors_ << why;
    Log(QStringLiteral("error: ") + why);
    Finish();
}

void TableEmulator::Finish()
{
    // Finish can be reached from several timers and errors, and only the first call reports.
    if (done_)
        return;
    done_ = true;
    pace_->stop();
    if (!answerTimes_.empty()) {
        std::vector<qint64> t = answerTimes_;
        std::sort(t.begin(), t.end());
        // The median is the element at size/2 of the sorted times: with 4 answers it is the third
        // smallest.
        Log(QStringLiteral("answer times: %1 answers, median %2 ms, worst %3 ms")
                .arg(t.size())
                .arg(t[t.size() / 2])
                .arg(t.back()));
    }
    Log(QStringLiteral("done after %1 hands, %2")
            .arg(game_.HandsFinished())
            .arg(errors_.isEmpty() ? QStringLiteral("no errors")
                                   : QStringLiteral("%1 errors").arg(errors_.size())));
    emit Finished(ExitCode());
}

} // namespace peers
