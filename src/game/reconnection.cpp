#include "game/reconnection.h"

#include "game/handler_guard.h"
#include "game/leave_table.h"
#include "game/lobby_link.h"
#include "game/proxy_handshake.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "table/main_form.h"
#include "table/reconnect_form.h"

#include <QPointer>
#include <QTimer>

void ReconnectServer(InstructionBlock &block)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    form->ClearSysMsg(0);
    form->ClearSysMsg(1);
    form->AddSysMsg(0, kReconnectingLine);

    RewriteAsReconnectBlock(block);

    g_bGameMode = true;
    form->Winsock1->Close();

    switch (g_nProxyType) {
    case kProxyTypeDirect:
        DropPartialReceivedBlock();
        form->Winsock1->Connect();
        g_TimerOn[kSlotLogin] = true;
        g_TimerTicks[kSlotLogin] = 0;
        break;
    case kProxyTypeSocks5:
        g_TimerOn[kSlotLogin] = false;
        ConnectViaProxy(*form->Winsock1);
        break;
    default:
        break;
    }
}

void ReconnectForm::Form_Load()
{
    connect(TimerReconnect, &QTimer::timeout, this, &ReconnectForm::TimerReconnect_Timer);
    connect(TimerCount, &QTimer::timeout, this, &ReconnectForm::TimerCount_Timer);
    g_nReconnectTries = 0;
    g_nReconnectSecs = 0;
    TimerReconnect->start();
    TimerCount->stop();
}

void ReconnectForm::TimerReconnect_Timer()
{
    --g_nReconnectSecs;
    if (g_nReconnectSecs < 1) {
        TimerReconnect->stop();
        g_nReconnectSecs = 0;
        TimerCount->start();
    }
}

namespace {

// One tick of the attempt timer: connected (the worker goes), given up, or one more attempt.
void CountTick(ReconnectForm &worker)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    // An attempt through the proxy waits with the message loop running; no tick of this timer
    // starts another one meanwhile.
    static bool attempting = false;
    if (attempting)
        return;

    if (form->Winsock1->State() == platform::sckConnected) {
        worker.TimerCount->stop();
        form->frmReconnect.Unload();
        return;
    }

    if (g_nReconnectTries >= kReconnectMaxTries) {
        worker.TimerCount->stop();
        form->showMinimized();
        RestoreLobbyWindow();
        ClearTableAndPlayers();
        if (!g_MainForm)
            return;
        ShowTableEndNotice(*g_MainForm, kReconnectGiveUpNotice);
        return;
    }

    ++g_nReconnectTries;
    attempting = true;
    ReconnectServer(g_LoginBlock);
    attempting = false;
}

} // namespace

void ReconnectForm::TimerCount_Timer()
{
    // An attempt closes the socket and a give-up clears the table: while a handler waits, the
    // tick runs after it.
    RunOutsideHandlers(
        QStringLiteral("reconnection tick"),
        [worker = QPointer<ReconnectForm>(this)] {
            if (worker)
                CountTick(*worker);
        },
        true);
}
