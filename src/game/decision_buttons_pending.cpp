// The play and claim buttons' procedures as far as the connection knows them. Each is replaced
// by the real one when the card play and the claiming are built; until then the calls are
// reported to g_OnPendingGameOperation with their index.
#include "game/game_operations.h"
#include "game/window_signal_connections.h"

#include <string>

namespace {

void Report(const char *name, int index)
{
    if (g_OnPendingGameOperation)
        g_OnPendingGameOperation(std::string(name) + "(" + std::to_string(index) + ")");
}

} // namespace

void Operation_Click(int index)
{
    Report("Operation_Click", index);
}

void btnJiaofen_Click(int index)
{
    Report("btnJiaofen_Click", index);
}
