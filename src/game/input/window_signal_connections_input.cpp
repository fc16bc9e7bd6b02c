#include "game/input/window_signal_connections_input.h"

#include "game/connection/handler_guard.h"
#include "game/connection/leave_guard.h"
#include "game/game_operations.h"
#include "game/input/away_mode.h"
#include "game/input/game_info_page.h"
#include "game/input/ready_press.h"
#include "game/play/chat_box_send.h"
#include "game/play/play_operations.h"
#include "table/main_form.h"

#include <QObject>
#include <QString>

void ConnectInputWindowSignals(MainForm &form)
{
    static const char *const kConnected = "morvaskInputSignalsConnected";
    if (form.property(kConnected).toBool())
        return;
    form.setProperty(kConnected, true);
    QObject::connect(&form, &MainForm::AwayKeyPressed, &form, &PressAwayKey);
    QObject::connect(&form, &MainForm::PlayRaisedCardsAsked, &form, [] {
        // A click that arrives while a play or a leave waits does not start a second one.
        if (!PlayOperationRunning() && !TableLeaveRunning())
            PlaySelectedCards(PlayAskedByPlayer);
    });
    // The press may clear the table or leave it: not in the middle of a handler's wait.
    QObject::connect(&form, &MainForm::ReadyClicked, &form, [] {
        RunOutsideHandlers(QStringLiteral("start press"), &PressReadyButton, true);
    });
    QObject::connect(&form, &MainForm::ChatSendClicked, &form, &SendChatFromButton);
    QObject::connect(&form, &MainForm::GameInfoPageClicked, &form, &OpenGameInfoPage);
}
