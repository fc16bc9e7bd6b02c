#include "game/connection/table_link.h"

#include "game/connection/proxy_handshake.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "protocol/send.h"
#include "state/data.h"

#include <cstddef>
#include <cstdint>

namespace {

// The connection of the table socket that carried the last login or reconnect block; 0: none.
std::uint32_t g_nLoginConnection = 0;

// The table socket as slot 0 may use it: reported closed until the table link stands.
class TableLinkPort final : public platform::SocketPort
{
public:
    explicit TableLinkPort(platform::Socket &sock) : sock_(sock) {}
    int State() const override
    {
        return TableLinkUp(sock_) ? platform::sckConnected : platform::sckClosed;
    }
    void SendData(const std::uint8_t *data, std::size_t size) override
    {
        sock_.SendData(data, size);
    }

private:
    platform::Socket &sock_;
};

} // namespace

void NoteLoginSent(const platform::Socket &sock)
{
    g_nLoginConnection = sock.ConnectionId();
}

bool TableLinkUp(const platform::Socket &sock)
{
    return sock.State() == platform::sckConnected && g_nLoginConnection != 0 &&
           sock.ConnectionId() == g_nLoginConnection;
}

bool LoginPending(const platform::Socket &sock)
{
    if (!g_bLoginPending || sock.State() != platform::sckConnected)
        return false;
    return TableLinkUp(sock) || ProxyHandshakeRunning();
}

void SendQueuedBlockOnTableLink(platform::Socket &sock)
{
    TableLinkPort port(sock);
    SendQueuedBlock(port);
}
