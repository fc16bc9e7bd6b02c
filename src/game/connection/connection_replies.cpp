// The handlers of the three replies that concern the connection: the login reply (18), the
// reconnection reply (29) and the server's notice (22).
#include "game/connection/connection_replies.h"

#include "game/connection/leave_table.h"
#include "game/connection/scheduler.h"
#include "game/hand_end.h"
#include "game/instruction_handlers.h"
#include "game/lobby_link.h"
#include "platform/end_program.h"
#include "platform/message_box.h"
#include "platform/waits.h"
#include "platform/web_pane.h"
#include "protocol/receive.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/link_settings.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/main_form.h"
#include "table/score/hero_form.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::uint8_t kAccepted = 1;
constexpr std::uint8_t kStartFailed = 2;
constexpr int kTurnSecondsByte = 11;
constexpr int kResultByte = 15;

// The hall of fame shows no games.
void ClearHallOfFame()
{
    if (!g_MainForm)
        return;
    HeroForm *hero = g_MainForm->Hero.Load();
    for (std::size_t p = 0; p < 4; ++p) {
        hero->Grade[p]->clear();
        hero->sunScore[p]->clear();
    }
}

// The table server as the administrator knows it.
QString ServerText()
{
    return QStringLiteral("%1:%2").arg(g_ServerAddr.Host).arg(g_ServerAddr.Port);
}

// A refused login ends the program; the reason is shown first, as for a refused reconnection.
[[noreturn]] void EndAfterRefusedLogin(const QString &reason, const QString &why)
{
    PostToLobby(kLobbyConnecting);
    if (MainForm *form = g_MainForm)
        form->ClearSysMsg(0);
    ClearHallOfFame();
    if (MainForm *form = g_MainForm)
        form->AddSysMsg(0, reason);
    platform::ShowMessageBox(reason);
    RestoreLobbyWindow();
    EndProgramOnFailure(
        EndStatus::Failure, "login refused",
        QStringLiteral("the table server %1 refused the login: %2").arg(ServerText(), why));
}

} // namespace

QString NoticeText(const InstructionBlock &msg)
{
    // Walk the characters as GbkText does, to see whether one would start at byte 216.
    int i = kNoticeFirst;
    while (i <= kNoticeLastStart) {
        const std::uint8_t b = msg[i];
        if (b == 0)
            break;
        const bool lead = b >= 0x81 && b <= 0xFE && msg[i + 1] != 0;
        i += lead ? 2 : 1;
    }
    // A character starting at 216 is not part of the text; one starting at 215 may end there.
    return GbkText(msg, kNoticeFirst,
                   i == kNoticeLastStart + 1 ? kNoticeLastStart : kNoticeLastStart + 1);
}

void HandleLoginReply(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (form) {
        form->TimerKeepAlive->setInterval(kKeepAliveIntervalMs);
        form->TimerKeepAlive->start();
    }
    g_bHoldLeave = false;
    g_bNewGamePending = true;
    g_bLoginPending = false;

    const std::uint8_t result = msg[kResultByte];
    if (result == kStartFailed)
        EndAfterRefusedLogin(kStartFailedLine, QStringLiteral("the game could not be started"));
    if (result != kAccepted)
        EndAfterRefusedLogin(
            kVerifyFailedLine,
            QStringLiteral("the account could not be verified (result %1)").arg(result));

    g_bLoggedIn = true;
    PostToLobby(kLobbyLoginSent);
    g_nMaxTimeouts = 2;
    if (form) {
        form->ClearSysMsg(0);
        form->ClearSysMsg(1);
        form->AddSysMsg(0, kLoginAcceptedLine);
        form->AddSysMsg(1, kWelcomePrefix + g_sOperatorAddress);
    }
    g_nTurnSeconds = msg[kTurnSecondsByte];
    g_bCanReconnect = true;
    if (g_bHidden)
        g_nTurnSeconds = 1;

    g_sPageName = SingleByteText(msg, kPageNameFirst, kPageNameLast);
    if (!g_sPageName.isEmpty()) {
        g_sAdPage = g_sPageName + QStringLiteral(".gamead");
        // The server names the page; only an http or https address reaches the pane.
        const QUrl page(g_sPageName, QUrl::StrictMode);
        if (form && platform::WebPane::IsWebAddress(page)) {
            form->WebBrowser1->Navigate(g_sPageName);
            form->WebBrowser1->show();
        }
    }
}

void HandleReconnectReply(InstructionBlock &msg)
{
    if (msg[kResultByte] != kAccepted) {
        ClearHallOfFame();
        platform::ShowMessageBox(kReconnectRefusedText);
        RestoreLobbyWindow();
        EndProgramOnFailure(EndStatus::Failure, "reconnection refused",
                            QStringLiteral("the table server %1 refused the reconnection after "
                                           "the link dropped")
                                .arg(ServerText()));
    }
    // The reply ends the pending login as 18 does; left set, every later close request from the
    // lobby would be answered "login pending" and the player could never leave through it.
    g_bLoginPending = false;
    g_bLoggedIn = true;
    g_bReconnected = true;
    g_TimerOn[kSlotSend] = true; // blocks queued while the link was down go out
    if (MainForm *form = g_MainForm) {
        form->ClearSysMsg(0);
        form->ClearSysMsg(1);
        form->AddSysMsg(0, kReconnectAcceptedLine);
    }
}

void HandleNotice(InstructionBlock &msg)
{
    g_bInGame = false;
    // The game is over for the client: neither a claim nor a play of it may leave while the
    // notice waits for the player's answer.
    EndOpenHand(HandEnd::HandOnly);
    MainForm *form = g_MainForm;
    if (!form)
        return;
    LoadGifResource(PictureId(g_ButtonRes, 6), QStringLiteral("GIF"), form->AnNiu[2]);
    if (!g_bHiddenAuto)
        form->Hero->show();
    // Two seconds in which nothing runs at all: no repaint, no timer, no socket event.
    SleepSeconds(2);
    const QString text = NoticeText(msg);
    ShowTableEndNotice(*form, text);
}
