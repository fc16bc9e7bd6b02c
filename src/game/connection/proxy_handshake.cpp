#include "game/connection/proxy_handshake.h"

#include "game/connection/table_link.h"
#include "game/lobby_link.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/waits.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/socks5_messages.h"
#include "protocol/timer_slots.h"
#include "state/connection_settings.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/link_settings.h"
#include "table/main_form.h"

#include <QByteArray>
#include <QLatin1String>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

constexpr int kConnectPollMs = 10;
constexpr int kReplyWatchMs = 50;
const char *const kReplyWatchName = "proxyReplyWatch";

// Every proxy connection counts up; a wait that finds a newer one leaves the socket to it.
int g_nProxyAttempt = 0;
ProxyPurpose g_ProxyPurpose = ProxyPurpose::Login;
std::uint32_t g_replyAwaitedSinceMs = 0;

platform::Socket *TableSocket()
{
    return g_MainForm ? g_MainForm->Winsock1 : nullptr;
}

// The failure text of the request whose reply is awaited (or about to be sent) at step.
const QString &FailureText(int step)
{
    if (step >= 5)
        return kProxyConnectFailed;
    if (step >= 3)
        return kProxyAuthFailed;
    return kProxyGreetingFailed;
}

bool AwaitingReply()
{
    return !g_bGameMode && (g_nProxyStep == 2 || g_nProxyStep == 4 || g_nProxyStep == 6);
}

void ArmLinkWatch()
{
    g_TimerOn[kSlotLinkWatch] = true;
    g_TimerTicks[kSlotLinkWatch] = 0;
}

void StopReplyWatch(platform::Socket &sock)
{
    if (auto *watch =
            sock.findChild<QTimer *>(QLatin1String(kReplyWatchName), Qt::FindDirectChildrenOnly))
        watch->stop();
}

void Fail(platform::Socket &sock, const QString &text)
{
    StopReplyWatch(sock);
    // A handshake that ends without the login ends the pending login with it: left set, every
    // close request of the lobby would be answered "login pending".
    g_bLoginPending = false;
    // Closed before the box waits, so nothing more of this proxy is judged meanwhile.
    sock.Close();
    if (g_ProxyPurpose == ProxyPurpose::Reconnection) {
        // The reconnection's next tick makes the next attempt; a box would hold the player
        // while the attempts go on behind it.
        if (g_MainForm) {
            g_MainForm->ClearSysMsg(0);
            g_MainForm->AddSysMsg(0, text);
        }
        return;
    }
    platform::ShowMessageBox(text);
}

void CheckReply(platform::Socket &sock)
{
    if (!AwaitingReply()) {
        StopReplyWatch(sock);
        return;
    }
    const bool expired =
        platform::TickCountMs() - g_replyAwaitedSinceMs >= std::uint32_t(g_nProxyReplyTimeoutMs);
    if (sock.State() != platform::sckConnected || expired)
        Fail(sock, FailureText(g_nProxyStep));
}

void StartReplyWatch(platform::Socket &sock)
{
    auto *watch =
        sock.findChild<QTimer *>(QLatin1String(kReplyWatchName), Qt::FindDirectChildrenOnly);
    if (!watch) {
        watch = new QTimer(&sock);
        watch->setObjectName(QLatin1String(kReplyWatchName));
        watch->setInterval(kReplyWatchMs);
        platform::Socket *s = &sock;
        QObject::connect(watch, &QTimer::timeout, s, [s] { CheckReply(*s); });
    }
    g_replyAwaitedSinceMs = platform::TickCountMs();
    watch->start();
}

// What cannot be written into a request is refused before the proxy is contacted, with the
// text of the request it belongs to.
QString RefusalBeforeConnect()
{
    if (!IsValidPort(g_ProxyAddr.Port))
        return kProxyGreetingFailed;
    if (!Socks5AuthRequest(g_ProxyLogin.User, g_ProxyLogin.Password))
        return kProxyAuthFailed;
    if (!Socks5ConnectRequest(g_ServerAddr.Host, g_ServerAddr.Port))
        return kProxyConnectFailed;
    return {};
}

bool StillConnecting(int state)
{
    return state == platform::sckResolvingHost || state == platform::sckHostResolved ||
           state == platform::sckConnecting || state == platform::sckConnectionPending ||
           state == platform::sckOpen;
}

void TunnelUp(platform::Socket &sock, const QByteArray &serverBytes)
{
    StopReplyWatch(sock);
    g_bGameMode = true;
    PostToLobby(kLobbyLoginSent);
    if (g_MainForm) {
        g_MainForm->ClearSysMsg(0);
        g_MainForm->AddSysMsg(0, kProxyTunnelUp);
    }
    sock.SendData(g_LoginBlock.data(), g_LoginBlock.Bytes.size());
    NoteLoginSent(sock);
    // The server's first bytes may come in the same piece as the proxy's last reply.
    if (!serverBytes.isEmpty())
        ReceiveArrival(serverBytes);
    if (g_MainForm)
        g_MainForm->TimerBong->start();
}

} // namespace

void ResetProxyBuffer()
{
    g_vProxyWrite = 0;
    g_nProxyRead = 0;
}

void EndProxyHandshake(platform::Socket &sock)
{
    ++g_nProxyAttempt; // a wait for the proxy's connection returns at its next look
    StopReplyWatch(sock);
    g_nProxyStep = 0;
    ResetProxyBuffer();
    g_bGameMode = true;
    g_bLoginPending = false;
}

bool ProxyHandshakeRunning()
{
    // A failed step closes the socket and leaves the step where it failed.
    const platform::Socket *sock = TableSocket();
    return AwaitingReply() && sock && sock->State() == platform::sckConnected;
}

void ConnectViaProxy(platform::Socket &sock, ProxyPurpose purpose)
{
    const int attempt = ++g_nProxyAttempt;
    g_ProxyPurpose = purpose;
    ResetSocketBuffers();
    // The last connection's step and reply bytes must not judge what this proxy writes before
    // the greeting has gone out.
    g_nProxyStep = 0;
    ResetProxyBuffer();
    g_bProxyStart = true;
    g_bGameMode = false;
    StopReplyWatch(sock);

    const QString refusal = RefusalBeforeConnect();
    if (!refusal.isEmpty()) {
        Fail(sock, refusal);
        ArmLinkWatch();
        return;
    }

    sock.SetRemoteHost(g_ProxyAddr.Host);
    sock.SetRemotePort(g_ProxyAddr.Port);
    sock.Connect();
    const QPointer<platform::Socket> alive(&sock);
    const std::uint32_t start = platform::TickCountMs();
    while (sock.State() != platform::sckConnected && StillConnecting(sock.State()) &&
           platform::TickCountMs() - start < std::uint32_t(g_nProxyConnectTimeoutMs)) {
        WaitMsWithMessages(kConnectPollMs);
        if (!alive || attempt != g_nProxyAttempt)
            return; // the socket went, the handshake was ended, or a newer one took over
    }
    if (sock.State() != platform::sckConnected) {
        Fail(sock, kProxyGreetingFailed);
        ArmLinkWatch();
        return;
    }

    g_bLoginPending = true;
    g_nProxyStep = 0;
    ResetProxyBuffer();
    if (g_bProxyStart) {
        g_nProxyStep = 1;
        SendProxyStep(g_nProxyStep, sock);
    }
    ArmLinkWatch();
}

void SendProxyStep(int &step, platform::Socket &sock)
{
    std::optional<QByteArray> request;
    switch (step) {
    case 1:
        request = Socks5Greeting();
        break;
    case 3:
        request = Socks5AuthRequest(g_ProxyLogin.User, g_ProxyLogin.Password);
        break;
    case 5:
        request = Socks5ConnectRequest(g_ServerAddr.Host, g_ServerAddr.Port);
        break;
    default:
        return;
    }
    ++step;
    ResetProxyBuffer();
    if (!request) {
        Fail(sock, FailureText(step));
        return;
    }
    sock.SendData(*request);
    StartReplyWatch(sock);
}

void HandleProxyReply()
{
    platform::Socket *sock = TableSocket();
    if (!AwaitingReply()) {
        // Nothing the client asked is outstanding: such bytes answer no request; dropped, they
        // can neither advance the handshake nor fill the buffer.
        ResetProxyBuffer();
        return;
    }
    if (!sock)
        return;
    const int held =
        ((g_vProxyWrite - g_nProxyRead) % kProxyBufSize + kProxyBufSize) % kProxyBufSize;
    std::array<std::uint8_t, kProxyBufSize> reply{};
    for (int i = 0; i < held; ++i)
        reply[std::size_t(i)] = g_ProxyBuf[std::size_t((g_nProxyRead + i) % kProxyBufSize)];

    const Socks5ReplyShape shape = Socks5ReplyShapeOf(g_nProxyStep, reply.data(), held);
    if (shape.kind == Socks5ReplyShape::Incomplete)
        return;
    if (shape.kind == Socks5ReplyShape::Malformed) {
        Fail(*sock, FailureText(g_nProxyStep));
        return;
    }
    const std::uint8_t r0 = reply[0];
    const std::uint8_t r1 = reply[1];
    switch (g_nProxyStep) {
    case 2:
        if (r0 == 5 && (r1 == 2 || r1 == 0)) {
            g_nProxyStep = r1 == 2 ? 3 : 5;
            SendProxyStep(g_nProxyStep, *sock);
        } else {
            Fail(*sock, kProxyGreetingFailed);
        }
        break;
    case 4:
        if (r0 == 1 && r1 == 0) {
            g_nProxyStep = 5;
            SendProxyStep(g_nProxyStep, *sock);
        } else {
            Fail(*sock, kProxyAuthFailed);
        }
        break;
    case 6:
        if (r0 == 5 && r1 == 0) {
            const QByteArray rest(reinterpret_cast<const char *>(reply.data()) + shape.length,
                                  held - shape.length);
            TunnelUp(*sock, rest);
        } else {
            Fail(*sock, kProxyConnectFailed);
        }
        break;
    default:
        break;
    }
}
