// Checks of the chat the client shows: a line of another player blinks the chat button.
#include "crossings_driver.h"
#include "table_emulator.h"
#include "table_game.h"
#include "trace_watch.h"

#include <QLatin1String>
#include <QString>

#include <cstddef>

namespace crossings {

namespace {

// The chat button's highlighted picture, on the design's table and on the small one.
const QString kChatButton = QStringLiteral("AnNiu(1)");
const QString kHighlighted = QStringLiteral("153");
const QString kHighlightedSmall = QStringLiteral("284");
// The first change comes 400 ms after the line; a handler's wait may hold the scheduler back.
constexpr qint64 kBlinkRoomMs = 8000;

} // namespace

bool CrossingsRun::FromAnotherSeat(const QString &text) const
{
    const auto &seats = table_->Game().Seats();
    for (std::size_t s = 0; s < seats.size(); ++s)
        if (int(s) != keptSeat_ && !seats[s].nickname.isEmpty() &&
            text.startsWith(seats[s].nickname + QStringLiteral("说道")))
            return true;
    return false;
}

void CrossingsRun::OnChatTrace(const TraceLine &line)
{
    if (line.kind == QLatin1String("picture") && line.fields.value(0) == kChatButton &&
        (line.fields.value(1) == kHighlighted || line.fields.value(1) == kHighlightedSmall)) {
        ++chatHighlights_;
    } else if (line.kind == QLatin1String("chat")) {
        // "blinks the chat button for lines of other players": a line the table composed for
        // another seat than the client's own (a spectator's is the watched one) names that
        // seat's player. Only a client that knows its seat tells the seats apart.
        if (keptSeat_ >= 0 && table_ && blinkDueAt_ < 0 && FromAnotherSeat(line.fields.value(0))) {
            blinkDueAt_ = clock_.elapsed() + kBlinkRoomMs;
            chatHighlightsBefore_ = chatHighlights_;
        }
    } else if (line.kind == QLatin1String("wayout")) {
        // The clean-up of a way out may stop the blink.
        blinkDueAt_ = -1;
    }
}

void CrossingsRun::CheckBlink()
{
    if (blinkDueAt_ < 0)
        return;
    if (chatHighlights_ > chatHighlightsBefore_) {
        blinkDueAt_ = -1;
        Step(QStringLiteral("(trace: the chat button blinks)"));
    } else if (clock_.elapsed() > blinkDueAt_ && !clientEnded_) {
        blinkDueAt_ = -1;
        Fault(QStringLiteral("a line of another player was shown and the chat button did not "
                             "blink within %1 s")
                  .arg(kBlinkRoomMs / 1000));
    }
}

} // namespace crossings
