// Checks of what reaches the lobby: the answers to its query, its window restored by the
// client's own ways out and minimised whenever the table window is restored.
#include "crossings_driver.h"
#include "test_lobby.h"
#include "trace_watch.h"

#include <QLatin1String>
#include <QString>

#include <algorithm>

#include <cstdint>

namespace crossings {

namespace {

constexpr std::uint32_t kSysCommand = 0x112;
constexpr int kScRestore = 0xF120;
constexpr int kScMinimize = 0xF020;
constexpr std::uint32_t kBusy = 0x465;
constexpr std::uint32_t kClosed = 0x400;
// An answer, a restore or a minimise on a loaded machine.
constexpr qint64 kLobbyRoomMs = 5000;
// A way out of the lobby's request comes this soon after the client took it (a handler's wait
// may hold it back).
constexpr qint64 kLobbyRequestRoomMs = 5000;

} // namespace

int CrossingsRun::LobbyCount(bool send, std::uint32_t message, int wParam) const
{
    int n = 0;
    if (lobby_)
        for (const peers::LobbyMessage &m : lobby_->Messages())
            n += m.send == send && m.message == message &&
                 (wParam < 0 || m.wParam == std::uint32_t(wParam));
    return n;
}

int CrossingsRun::LobbyRestores() const
{
    return LobbyCount(true, kSysCommand, kScRestore);
}

void CrossingsRun::OnLobbyTrace(const TraceLine &line)
{
    const qint64 now = clock_.elapsed();
    if (line.kind == QLatin1String("lobby") && line.fields.value(0) == QLatin1String("in") &&
        (line.fields.value(1) == QLatin1String("0x400") ||
         line.fields.value(1) == QLatin1String("0x303"))) {
        lobbyRequests_.push_back(now);
    } else if (line.kind == QLatin1String("window")) {
        if (line.fields.value(0) == QLatin1String("minimized")) {
            tableMinimised_ = true;
        } else if (line.fields.value(0) == QLatin1String("normal") && tableMinimised_) {
            tableMinimised_ = false;
            // The lobby takes the client's messages while the run waits: what it counted by
            // the end of the last look came before this line.
            if (minimiseDueAt_ < 0) {
                minimiseDueAt_ = now + kLobbyRoomMs;
                minimisesBefore_ = minimisesSeen_;
            }
        }
    } else if (line.kind == QLatin1String("wayout")) {
        // Only the lobby's own requests leave its window as it is; each request taken makes
        // one way out at most (a close request during a game makes none).
        while (!lobbyRequests_.empty() && now - lobbyRequests_.front() > kLobbyRequestRoomMs)
            lobbyRequests_.pop_front();
        // The silence watchdog's way out is its own, whatever the lobby asked before.
        const bool lobbys = !lobbyRequests_.empty() && watchdogLineAt_ == kNever;
        if (lobbys)
            lobbyRequests_.pop_front();
        if (!lobbys && restoreDueAt_ < 0) {
            restoreDueAt_ = now + kLobbyRoomMs;
            restoresBefore_ = restoresSeen_;
            // The watchdog restores the lobby before its way out begins: the last look may
            // have counted that restore already, which comes after the table's last block.
            if (watchdogLineAt_ != kNever)
                restoresBefore_ = std::min(restoresBefore_, restoresAtLastBlock_);
        }
    }
}

void CrossingsRun::CheckLobby()
{
    if (!lobby_ || clientEnded_)
        return;
    const qint64 now = clock_.elapsed();
    // The query is answered at once: 0x465 while a game runs, 0x400 otherwise (and so at a
    // table a way out has cleared).
    if (queryAt_ >= 0 && now - queryAt_ > kLobbyRoomMs) {
        const int answers = LobbyCount(false, kBusy) + LobbyCount(false, kClosed);
        if (answers == queryAnswersBefore_)
            Fault(QStringLiteral("the lobby's query (0x465) got no answer in %1 s")
                      .arg(kLobbyRoomMs / 1000));
        else if (queryOut_ && out_ && LobbyCount(false, kBusy) > queryBusyBefore_)
            Fault(QStringLiteral("the lobby's query at a table a way out had cleared was "
                                 "answered that a game runs (0x465)"));
        queryAt_ = -1;
    }
    // Every way out but the lobby's own requests restores the lobby window.
    if (restoreDueAt_ >= 0 && now > restoreDueAt_) {
        if (LobbyCount(true, kSysCommand, kScRestore) == restoresBefore_)
            Fault(QStringLiteral("a way out of the client's own (last: %1) did not restore the "
                                 "lobby window")
                      .arg(outCause_));
        restoreDueAt_ = -1;
    }
    // Whenever the table window is restored it minimises the lobby window.
    if (minimiseDueAt_ >= 0 && now > minimiseDueAt_) {
        if (LobbyCount(true, kSysCommand, kScMinimize) == minimisesBefore_)
            Fault(QStringLiteral("the table window was restored and the lobby window was not "
                                 "minimised"));
        minimiseDueAt_ = -1;
    }
    // What the table said ends the client: a refused login or reconnection, the report that
    // its own player left.
    if (expectEndBy_ >= 0 && now > expectEndBy_) {
        Fault(QStringLiteral("%1, and the client did not end within %2 s")
                  .arg(expectEnd_)
                  .arg(kEndRoomMs / 1000));
        expectEndBy_ = -1;
    }
    restoresSeen_ = LobbyCount(true, kSysCommand, kScRestore);
    minimisesSeen_ = LobbyCount(true, kSysCommand, kScMinimize);
}

} // namespace crossings
