#pragma once
// The bytes of the SOCKS5 handshake (RFC 1928 with the user name and password method of
// RFC 1929, an IPv4 CONNECT): the three requests and the length of each reply, so that a reply
// is judged only once it has arrived whole, whatever pieces the proxy sends it in.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

inline constexpr int kMaxPort = 65535;
inline constexpr int kSocksFieldMax = 255; // a user name or password: one length byte

// 05 02 00 02: version 5, two methods, no authentication and user name / password.
QByteArray Socks5Greeting();

// 01, the user name's length and bytes, the password's length and bytes, one byte per
// character. Empty when either has a character without a single-byte code or more than 255
// bytes. The result holds the password: it is written to the socket and to nothing else.
std::optional<QByteArray> Socks5AuthRequest(const QString &user, const QString &password);

// 05 01 00 01, the four parts of the address in written order, the port high byte first. Empty
// when the address is not four decimal parts 0..255 separated by "." or the port is outside
// 1..65535.
std::optional<QByteArray> Socks5ConnectRequest(const QString &host, int port);

// Four decimal parts of 0..255 separated by "."; nothing else (no blanks, signs or empty parts).
std::optional<std::array<std::uint8_t, 4>> ParseDottedIpv4(const QString &text);

inline bool IsValidPort(int port)
{
    return port >= 1 && port <= kMaxPort;
}

// What the bytes read so far are, as the reply awaited at a handshake step (2 the greeting's
// reply, 4 the authentication's, 6 the connect request's).
struct Socks5ReplyShape
{
    enum Kind {
        Incomplete, // more bytes are needed before the reply can be judged
        Whole,      // the first `length` bytes are the whole reply
        Malformed,  // no reply of that step starts like this
    };
    Kind kind = Incomplete;
    int length = 0;
};
Socks5ReplyShape Socks5ReplyShapeOf(int awaitingStep, const std::uint8_t *bytes, int count);
