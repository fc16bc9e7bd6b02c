/*
 * Checks a play report's fields before anything acts on it, returning the reason as text, or an
 * empty text when the block fits.
 */
#include "game/handlers/play_report.h"

#include "protocol/instruction_block.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/main_form.h"

#include <QString>

namespace play_report {

QString Misfit(const InstructionBlock &msg)
{
    const int n = msg[kCountByte];
    // The card count is checked first, so even a block that carries no play is turned away when it
    // names more than 17 cards.
    if (n > kMaxCards)
        return QStringLiteral("play report of more than 17 cards");
    // With no play reported and no cards, there is nothing further to check.
    if (!CarriesPlay(msg))
        return {};
    if (n == 0)
        return QStringLiteral("play report without cards");
    const int type = msg[kTypeByte];
    if (type < PlaySingle || type > PlayFour)
        return QStringLiteral("play report of an unknown play type");
    for (int k = 0; k < n; ++k) {
        const int rank = msg[RankByte(k)];
        if (rank < 3 || rank > 16)
            return QStringLiteral("play report with a card of no rank");
    }
    return {};
}

} // namespace play_report
