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

bool g_bAttempting = false;
// A way out during an attempt's wait stopped the worker; it goes once the attempt returns, so
// that it is never destroyed inside its own timer's handler.
bool g_bUnloadAfterAttempt = false;

// One tick of the attempt timer: connected (the worker goes), given up, or one more attempt.
void CountTick(ReconnectForm &worker)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    // An attempt through the proxy waits with the message loop running, and so does a way out;
    // no tick of this timer starts another attempt meanwhile.
    if (TableLeaveRunning())
        return;
    if (g_bAttempting) {
        // The tick still counts: the give-up comes at the 22nd tick however long attempts wait.
        if (g_nReconnectTries < kReconnectMaxTries)
            ++g_nReconnectTries;
        return;
    }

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
    // A handshake still waiting for the proxy's reply is this tick's attempt: a new one would
    // only cut it short. It ends within its bound, in the tunnel or as a failed attempt.
    if (ProxyHandshakeRunning())
        return;
    g_bAttempting = true;
    ReconnectServer(g_LoginBlock);
    g_bAttempting = false;
    if (g_bUnloadAfterAttempt) {
        g_bUnloadAfterAttempt = false;
        if (g_MainForm)
            g_MainForm->frmReconnect.Unload();
    }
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

void EndReconnectionOnLeave()
{
    g_bCanReconnect = false;
    if (!ReconnectionRunning())
        return;
    MainForm *form = g_MainForm;
    ReconnectForm *worker = form->frmReconnect.IfLoaded();
    worker->TimerReconnect->stop();
    worker->TimerCount->stop();
    if (g_bAttempting)
        g_bUnloadAfterAttempt = true;
    else
        form->frmReconnect.Unload();
}
