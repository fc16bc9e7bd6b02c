/*
 * Connects the table window's socket and dialog signals to the game's handlers, once per window. A
 * property on the form marks it as connected, so later calls return at once. Incoming socket data
 * goes straight to ReceiveArrival, and the select dialog's choices go to the play operations. The
 * two leave choices are deferred through RunOutsideHandlers, while the stay choices run at once.
 */
#include "game/input/table_window_events.h"

#include "game/connection/handler_guard.h"
#include "game/connection/leave_table.h"
#include "game/lobby_link.h"
#include "game/play/chat_box_send.h"
#include "game/play/play_operations.h"
#include "game/play/stock_phrase_send.h"
#include "platform/socket.h"
#include "protocol/receive.h"
#include "table/main_form.h"

#include <QObject>
#include <QString>

void ConnectTableWindow(MainForm &form)
{
    static const char *const kConnected = "morvaskGameConnected";
    // The flag lives on the form itself, so each MainForm is connected once; connecting twice
    // would run every handler twice per signal.
    if (form.property(kConnected).toBool())
        return;
    form.setProperty(kConnected, true);
    platform::Socket *socket = form.Winsock1;
    // The lambda reads everything the socket holds; the byte count of the arrival is ignored.
    socket->OnDataArrival([socket](qint64) { ReceiveArrival(socket->GetData()); });
    QObject::connect(&form, &MainForm::SelectReadingClicked, &form,
                     [](int index) { frmSelect_lbSelect_Click(index); });
    QObject::connect(&form, &MainForm::SelectCancelClicked, &form,
                     [] { frmSelect_lbCancel_Click(); });
    QObject::connect(&form, &MainForm::Restored, &form, [] { MinimizeLobbyWindow(); });
    // The two ways out clear the table: while a handler waits they run after it.
    QObject::connect(&form, &MainForm::ExitLeaveChosen, &form, [] {
        RunOutsideHandlers(QStringLiteral("exit confirmation leave"), &frmExit_pbCloseMe_Click);
    });
    QObject::connect(&form, &MainForm::ExitStayChosen, &form, [] { frmExit_pbCancel_Click(); });
    QObject::connect(&form, &MainForm::OtherExitLeaveChosen, &form, [] {
        RunOutsideHandlers(QStringLiteral("notice leave"), &frmOtherExit_imgOK_Click);
    });
    QObject::connect(&form, &MainForm::OtherExitStayChosen, &form,
                     [] { frmOtherExit_imgCancel_Click(); });
    QObject::connect(&form, &MainForm::PhraseChosen, &form, &SendStockPhrase);
    QObject::connect(&form, &MainForm::ChatLineEntered, &form, &SendChatOnEnter);
}
