// Crossings timed into the client's waits: the server notice's 2 s wait without the message
// loop, a 1 s countdown of away mode; and the endings the table may give (a report that
// players left, the client's own departure, a refused reconnection), each with the end the
// client is to make.
#include "crossings_driver.h"
#include "table_emulator.h"
#include "table_game.h"
#include "test_lobby.h"

#include <QString>

#include <array>
#include <cstddef>

namespace crossings {

void CrossingsRun::NoticeAmbush()
{
    if (!table_ || table_->Done() || clientEnded_)
        return;
    // The client shows the notice after a 2 s wait in which no event of its own runs: what
    // comes meanwhile runs after it.
    CrossAt(Pick(6), QStringLiteral("inside the notice's 2 s wait"));
}

void CrossingsRun::CrossAt(int what, const QString &moment)
{
    switch (what) {
    case 0:
        Step(QStringLiteral("server drops the link (%1)").arg(moment));
        table_->DropNow();
        break;
    case 1:
    case 2:
    case 3:
        Step(QStringLiteral("(%1)").arg(moment));
        Post(std::array{kLeave, kClose, kQuery}[std::size_t(what - 1)]);
        break;
    case 4:
        ClickTable(app_test::kStartButton, 1, QStringLiteral("start (%1)").arg(moment));
        break;
    default:
        ClickTable(kBare, 3, QStringLiteral("right click (%1)").arg(moment));
        break;
    }
}

void CrossingsRun::AwayRestoreAmbush()
{
    if (!table_ || table_->Done() || clientEnded_ || Table())
        return;
    Step(QStringLiteral("(inside a 1 s countdown of away mode)"));
    RestoreTable();
}

void CrossingsRun::ExpectEnd(const QString &reason, const QString &what)
{
    expectEndBy_ = clock_.elapsed() + kEndRoomMs;
    expectEndReason_ = reason;
    expectEnd_ = what;
}

void CrossingsRun::EndingStep()
{
    // Rare, and only once a hand has ended at this table with the link up and no fault of the
    // server under way: each ends the table, or the client.
    peers::TableGame &game = table_->Game();
    if (Calm() || game.HandsFinished() == 0 || !table_->LinkUp() || silentUntil_ >= 0 ||
        lateUntil_ >= 0 || table_->Unreachable() || !Chance(30) ||
        game.CurrentPhase() == peers::TableGame::Phase::Over ||
        game.CurrentPhase() == peers::TableGame::Phase::Left)
        return;
    const int seat = game.LocalSeat();
    switch (Pick(4)) {
    case 0: {
        const int other = (seat + 1 + Pick(3)) % 4;
        Step(QStringLiteral("the table reports that a player left (16, byte 15 = 1): seat %1")
                 .arg(other));
        game.SendPlayersLeft(1 << other);
        // A spectator's client ends after its message.
        if (spectator_)
            ExpectEnd(QStringLiteral("the spectated table ended"),
                      QStringLiteral("a spectated table reported that a player left (16)"));
        break;
    }
    case 1:
        // A report of players left whose highest missing seat is the client's own ends it.
        Step(QStringLiteral("the table reports that the client's own player left (16)"));
        game.SendPlayersLeft(1 << seat);
        ExpectEnd(QStringLiteral("unload"),
                  QStringLiteral("the table reported that the client's own player left (16)"));
        break;
    case 2:
        // A departure that names the local player ends the program at once.
        Step(QStringLiteral("the table reports that the client's own player left (21)"));
        game.SendLocalLeft();
        ExpectEnd(QStringLiteral("the local player left the table"),
                  QStringLiteral("the table reported that the client's own player left (21)"));
        break;
    default:
        // A refused reconnection ends the program after its message box.
        Step(QStringLiteral("server drops the link and refuses the reconnection"));
        table_->RefuseNextReconnection();
        table_->DropNow();
        break;
    }
}

} // namespace crossings
