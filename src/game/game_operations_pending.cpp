// The game operations as far as the connection knows them. Each is replaced by the real one
// when the part of the client it belongs to is built; until then the calls are reported to
// g_OnPendingGameOperation.
#include "game/game_operations.h"

#include "table/table_state.h"

namespace {

void Report(std::string_view name)
{
    if (g_OnPendingGameOperation)
        g_OnPendingGameOperation(name);
}

} // namespace

void ClearPhraseTabHoverOnLeave()
{
    Report("ClearPhraseTabHoverOnLeave");
    g_bWord1Hover = false;
    g_bWord2Hover = false;
}
