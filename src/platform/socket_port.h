#pragma once
// What the protocol needs of the TCP socket to send: its state and a way to write bytes. The
// states are the numbers the game code reads.
#include <cstddef>
#include <cstdint>

namespace platform {

enum SocketState : int {
    sckClosed = 0,
    sckOpen = 1,
    sckListening = 2,
    sckConnectionPending = 3,
    sckResolvingHost = 4,
    sckHostResolved = 5,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8,
    sckError = 9,
};

class SocketPort
{
public:
    virtual ~SocketPort() = default;
    virtual int State() const = 0;
    virtual void SendData(const std::uint8_t *data, std::size_t size) = 0;
};

} // namespace platform
