#include "game/input/window_signal_connections.h"

#include "game/lobby_link.h"
#include "table/main_form.h"

#include <QObject>

void ConnectWindowSignals(MainForm &form)
{
    QObject::connect(&form, &MainForm::OperationClicked, &form,
                     [](int index) { Operation_Click(index); });
    QObject::connect(&form, &MainForm::ClaimClicked, &form,
                     [](int index) { btnJiaofen_Click(index); });
    // The table cannot go on with a card it cannot show: the player is back in the lobby.
    QObject::connect(&form, &MainForm::CardCodeRefused, &form, [](int) { RestoreLobbyWindow(); });
}
