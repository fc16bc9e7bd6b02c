// Checks of the chat the client shows: a line of another player blinks the chat button.
#include "crossings_driver.h"
#include "trace_watch.h"

#include <QLatin1String>
#include <QString>

namespace crossings {

namespace {

// The chat button's highlighted picture, on the design's table and on the small one.
const QString kChatButton = QStringLiteral("AnNiu(1)");
const QString kHighlighted = QStringLiteral("153");
const QString kHighlightedSmall = QStringLiteral("284");
// The first change comes 400 ms after the line; a handler's wait may hold the scheduler back.
constexpr qint64 kBlinkRoomMs = 8000;

} // namespace

void CrossingsRun::OnChatTrace(const TraceLine &line)
{
    if (line.kind == QLatin1String("picture") && line.fields.value(0) == kChatButton &&
        (line.fields.value(1) == kHighlighted || line.fields.value(1) == kHighlightedSmall)) {
        ++chatHighlights_;
    } else if (line.kind == QLatin1String("chat")) {
        // "blinks the chat button for lines of other players": another player's line names
        // its speaker, the player's own echo says "你" in place of the own nickname. Only a
        // client that knows its seat tells the two apart.
        const QString text = line.fields.value(0);
        if (keptSeat_ >= 0 && text.contains(QStringLiteral("说道")) &&
            !text.startsWith(QStringLiteral("你")) && blinkDueAt_ < 0) {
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
