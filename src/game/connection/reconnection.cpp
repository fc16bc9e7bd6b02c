#include "game/connection/reconnection.h"

#include "game/connection/handler_guard.h"
#include "game/connection/leave_guard.h"
#include "game/connection/leave_table.h"
#include "game/connection/proxy_handshake.h"
#include "game/connection/table_link.h"
#include "game/lobby_link.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "table/dialogs/reconnect_form.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"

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
        ConnectViaProxy(*form->Winsock1, ProxyPurpose::Reconnection);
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

// The link is back: in direct mode a connected socket (the login slot sends the reconnect
// block on it); through a proxy only a tunnel that carried it, since a connected socket there may
// only be the proxy's end of a handshake that still fails.
bool LinkBack(const platform::Socket &sock)
{
    if (g_nProxyType == kProxyTypeSocks5)
        return TableLinkUp(sock);
    return sock.State() == platform::sckConnected;
}

// One tick of the attempt timer: connected (the worker goes), given up, or one more attempt.
// No attempt waits (a handshake runs on the socket's events), so every tick is counted here,
// 3 seconds apart, whatever the proxy does.
void CountTick(ReconnectForm &worker)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    // A way out waits with the message loop running; no tick of this timer starts another
    // attempt meanwhile.
    if (TableLeaveRunning())
        return;

    if (LinkBack(*form->Winsock1)) {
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
    // A handshake still under way (the proxy's connection being made, or a reply awaited) is
    // this tick's attempt: a new one would only cut it short. It ends within its bound, in the
    // tunnel or as a failed attempt.
    if (ProxyHandshakeRunning())
        return;
    ReconnectServer(g_LoginBlock);
}

} // namespace

void ReconnectForm::TimerCount_Timer()
{
    // An attempt closes the socket and a give-up clears the table: while a handler waits, the
    // tick runs after it. A way out or a give-up held in front of it ends the reconnection; an
    // unloaded worker lives on until the event loop deletes it, so the tick counts only while
    // its worker is still the loaded one and its timer still runs.
    RunOutsideHandlers(
        QStringLiteral("reconnection tick"),
        [worker = QPointer<ReconnectForm>(this)] {
            if (worker && g_MainForm && g_MainForm->frmReconnect.IfLoaded() == worker &&
                worker->TimerCount->isActive())
                CountTick(*worker);
        },
        true);
}

void EndReconnectionOnLeave()
{
    g_bCanReconnect = false;
    if (!ReconnectionRunning())
        return;
    MainForm *form = g_MainForm;
    ReconnectForm *worker = form->frmReconnect.IfLoaded();
    worker->TimerReconnect->stop();
    worker->TimerCount->stop();
    form->frmReconnect.Unload();
}
