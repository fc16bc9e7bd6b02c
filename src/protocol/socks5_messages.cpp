/*
 * Builds the client's SOCKS5 requests as raw bytes and measures the proxy's replies. The three
 * builders return std::nullopt instead of bytes when an input cannot be encoded.
 * Socks5ReplyShapeOf tells a caller how many of the bytes read so far make up the reply of the
 * step it awaits.
 */
#include "protocol/socks5_messages.h"

#include "protocol/single_byte_codes.h"

#include <QChar>
#include <QLatin1Char>
#include <QStringList>

#include <cstddef>
#include <string>

namespace {

constexpr std::uint8_t kVersion = 5;
constexpr std::uint8_t kAuthVersion = 1;
constexpr std::uint8_t kAtypIpv4 = 1;
constexpr std::uint8_t kAtypDomain = 3;
constexpr std::uint8_t kAtypIpv6 = 4;

void Append(QByteArray &out, int byte)
{
    // Only the low byte is kept: 300 would go out as 44.
    out.append(static_cast<char>(static_cast<std::uint8_t>(byte)));
}

} // namespace

QByteArray Socks5Greeting()
{
    return QByteArray("\x05\x02\x00\x02", 4);
}

std::optional<QByteArray> Socks5AuthRequest(const QString &user, const QString &password)
{
    const std::optional<std::string> u = SingleByteCodes(user);
    const std::optional<std::string> p = SingleByteCodes(password);
    // The size limits keep each length within its one byte.
    if (!u || !p || u->size() > kSocksFieldMax || p->size() > kSocksFieldMax)
        return std::nullopt;
    QByteArray out;
    out.reserve(static_cast<qsizetype>(3 + u->size() + p->size()));
    Append(out, kAuthVersion);
    Append(out, static_cast<int>(u->size()));
    out.append(u->data(), static_cast<qsizetype>(u->size()));
    Append(out, static_cast<int>(p->size()));
    out.append(p->data(), static_cast<qsizetype>(p->size()));
    return out;
}

std::optional<std::array<std::uint8_t, 4>> ParseDottedIpv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<std::uint8_t, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const QString &part = parts[i];
        // At most three digits keeps value at 999 or below before the 255 check.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        int value = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return std::nullopt;
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return out;
}

std::optional<QByteArray> Socks5ConnectRequest(const QString &host, int port)
{
    const std::optional<std::array<std::uint8_t, 4>> address = ParseDottedIpv4(host);
    if (!address || !IsValidPort(port))
        return std::nullopt;
    // ATYP 1: the address follows as four bytes.
    QByteArray out("\x05\x01\x00\x01", 4);
    for (const std::uint8_t part : *address)
        Append(out, part);
    // Port 1080 gives 4, then 56.
    Append(out, port / 256);
    Append(out, port % 256);
    return out;
}

Socks5ReplyShape Socks5ReplyShapeOf(int awaitingStep, const std::uint8_t *bytes, int count)
{
    using Shape = Socks5ReplyShape;
    switch (awaitingStep) {
    case 2: // the method choice: VER METHOD
    case 4: // the authentication status: VER STATUS
        // Their contents are not looked at here, only their count.
        return count >= 2 ? Shape{Shape::Whole, 2} : Shape{Shape::Incomplete, 2};
    case 6: { // VER REP RSV ATYP BND.ADDR BND.PORT
        // The version byte is judged as soon as it arrives, before the reply is whole.
        if (count >= 1 && bytes[0] != kVersion)
            return {Shape::Malformed, 0};
        // Byte 3 (ATYP) decides the length, so nothing is known until four bytes are in.
        if (count < 4)
            return {Shape::Incomplete, 0};
        int length = 0;
        switch (bytes[3]) {
        case kAtypIpv4:
            length = 4 + 4 + 2;
            break;
        case kAtypIpv6:
            length = 4 + 16 + 2;
            break;
        case kAtypDomain:
            if (count < 5)
                return {Shape::Incomplete, 0};
            // Byte 4 is the domain's length: a 10-byte name gives 4 + 1 + 10 + 2 = 17.
            length = 4 + 1 + bytes[4] + 2;
            break;
        default:
            return {Shape::Malformed, 0};
        }
        return count >= length ? Shape{Shape::Whole, length} : Shape{Shape::Incomplete, length};
    }
    default:
        return {Shape::Malformed, 0};
    }
}
