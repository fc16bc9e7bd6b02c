#include "game/connection/proxy_handshake.h"

#include "game/connection/table_link.h"
#include "game/lobby_link.h"
#include "platform/message_box.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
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
#include <QEventLoop>
#include <QLatin1String>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

const char *const kWatchName = "proxyHandshakeWatch";
// The greeting goes out this long after the proxy's connection stands: what a proxy writes on
// its own as it takes the connection then arrives before the greeting and is dropped as
// answering nothing, rather than crossing the greeting and passing for its reply.
constexpr int kGreetingPauseMs = 10;

ProxyPurpose g_ProxyPurpose = ProxyPurpose::Login;
// From the proxy connection's start until the tunnel stands, the handshake fails or is ended.
bool g_bHandshakeUnderWay = false;
// The socket's connection that carries the handshake.
std::uint32_t g_nHandshakeConnection = 0;
// The failure text of settings that cannot be written into a request; empty when they can.
QString g_sRefusal;
// The start-up's wait for the proxy's connection, while it runs.
QPointer<QEventLoop> g_ConnectionWait;
// The proxy's connection stands and the greeting is about to go.
bool g_bGreetingDue = false;

platform::Socket *TableSocket()
{
    return g_MainForm ? g_MainForm->Winsock1 : nullptr;
}

// The failure text of the request whose reply is awaited (or about to be sent) at step; while
// the proxy's connection is being made, that of the greeting.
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

// Still making the connection to the proxy: no request has gone out yet.
bool ConnectingToProxy()
{
    return g_bHandshakeUnderWay && g_nProxyStep == 0;
}

void ArmLinkWatch()
{
    g_TimerOn[kSlotLinkWatch] = true;
    g_TimerTicks[kSlotLinkWatch] = 0;
}

// The wait returns once the event that ended the connection's phase has been handled, before
// any later event (the proxy's reply to the greeting just sent) runs inside it.
void EndConnectionWait()
{
    if (g_ConnectionWait)
        g_ConnectionWait->quit();
}

void Judge(platform::Socket &sock, bool boundEnded);

// The handshake's bound: one single-shot timer, child of the socket, started for the proxy's
// connection and again for each reply. The socket's state changes reach Judge queued, so no
// step of the handshake runs inside the code that connected, wrote or closed the socket (a
// tick, a timer's handler); they run from the event loop.
QTimer *Watch(platform::Socket &sock)
{
    auto *watch = sock.findChild<QTimer *>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly);
    if (!watch) {
        watch = new QTimer(&sock);
        watch->setObjectName(QLatin1String(kWatchName));
        watch->setSingleShot(true);
        platform::Socket *s = &sock;
        QObject::connect(watch, &QTimer::timeout, s, [s] { Judge(*s, true); });
        QObject::connect(
            s, &platform::Socket::StateChanged, watch, [s] { Judge(*s, false); },
            Qt::QueuedConnection);
    }
    return watch;
}

void StartBound(platform::Socket &sock, int ms)
{
    QTimer *watch = Watch(sock);
    watch->setInterval(ms);
    watch->start();
}

void StopBound(platform::Socket &sock)
{
    if (auto *watch =
            sock.findChild<QTimer *>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly))
        watch->stop();
}

void Fail(platform::Socket &sock, const QString &text)
{
    const bool connecting = ConnectingToProxy();
    g_bHandshakeUnderWay = false;
    StopBound(sock);
    // A handshake that ends without the login ends the pending login with it: left set, every
    // close request of the lobby would be answered "login pending".
    g_bLoginPending = false;
    // Closed before the box waits, so nothing more of this proxy is judged meanwhile.
    sock.Close();
    // A failure before the proxy's connection stood leaves the link watch to see the closed
    // socket, as a failure after it does.
    if (connecting) {
        ArmLinkWatch();
        EndConnectionWait();
    }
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

// The proxy took the connection: the login is pending from here on, the greeting goes out and
// the link watch looks after the connection.
void ProxyConnected(platform::Socket &sock)
{
    g_bGreetingDue = false;
    g_bLoginPending = true;
    g_nProxyStep = 0;
    ResetProxyBuffer();
    if (g_bProxyStart) {
        g_nProxyStep = 1;
        SendProxyStep(g_nProxyStep, sock);
    }
    ArmLinkWatch();
    EndConnectionWait();
}

// One look at the handshake after a change of the socket's state, or at the end of its bound
// (which fails whatever step it finds).
void Judge(platform::Socket &sock, bool boundEnded)
{
    if (!g_bHandshakeUnderWay)
        return;
    if (!g_sRefusal.isEmpty()) {
        Fail(sock, g_sRefusal);
        return;
    }
    if (!boundEnded && sock.ConnectionId() != g_nHandshakeConnection)
        return;
    const int state = sock.State();
    if (ConnectingToProxy()) {
        if (boundEnded || (state != platform::sckConnected && !StillConnecting(state))) {
            Fail(sock, kProxyGreetingFailed);
        } else if (state == platform::sckConnected && !g_bGreetingDue) {
            g_bGreetingDue = true;
            const std::uint32_t connection = g_nHandshakeConnection;
            QTimer::singleShot(kGreetingPauseMs, Watch(sock), [s = &sock, connection] {
                if (ConnectingToProxy() && g_bGreetingDue && s->ConnectionId() == connection &&
                    s->State() == platform::sckConnected)
                    ProxyConnected(*s);
            });
        }
        return;
    }
    if (boundEnded || state != platform::sckConnected)
        Fail(sock, FailureText(g_nProxyStep));
}

void TunnelUp(platform::Socket &sock, const QByteArray &serverBytes)
{
    g_bHandshakeUnderWay = false;
    StopBound(sock);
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
    g_bHandshakeUnderWay = false;
    StopBound(sock);
    g_nProxyStep = 0;
    ResetProxyBuffer();
    g_bGameMode = true;
    g_bLoginPending = false;
    EndConnectionWait();
}

bool ProxyHandshakeRunning()
{
    return g_bHandshakeUnderWay;
}

void ConnectViaProxy(platform::Socket &sock, ProxyPurpose purpose)
{
    EndConnectionWait(); // a wait for an earlier handshake's connection ends with it
    g_ProxyPurpose = purpose;
    ResetSocketBuffers();
    // The last connection's step and reply bytes must not judge what this proxy writes before
    // the greeting has gone out.
    g_nProxyStep = 0;
    ResetProxyBuffer();
    g_bProxyStart = true;
    g_bGameMode = false;
    g_bHandshakeUnderWay = true;
    g_bGreetingDue = false;
    StopBound(sock);

    g_sRefusal = RefusalBeforeConnect();
    if (g_sRefusal.isEmpty()) {
        sock.SetRemoteHost(g_ProxyAddr.Host);
        sock.SetRemotePort(g_ProxyAddr.Port);
        sock.Connect();
    } else {
        sock.Close();
    }
    g_nHandshakeConnection = sock.ConnectionId();
    StartBound(sock, g_nProxyConnectTimeoutMs);
    // A refusal, or a connection refused or made at once, brings no state change to come: it is
    // judged from the event loop as soon as this returns.
    if (!g_sRefusal.isEmpty() || !StillConnecting(sock.State()))
        QTimer::singleShot(0, Watch(sock), [s = &sock] { Judge(*s, false); });
}

void WaitForProxyConnection()
{
    platform::Socket *sock = TableSocket();
    if (!sock || !ConnectingToProxy() || g_ConnectionWait)
        return;
    // Ends within the connection's bound at the latest: the bound fails the connection.
    QEventLoop loop;
    QObject::connect(sock, &QObject::destroyed, &loop, &QEventLoop::quit);
    g_ConnectionWait = &loop;
    loop.exec();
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
    StartBound(sock, g_nProxyReplyTimeoutMs);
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
