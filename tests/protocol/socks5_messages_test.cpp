// The SOCKS5 requests and the lengths of the replies.
#include "protocol/socks5_messages.h"

#include <QByteArray>
#include <QLatin1Char>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Turns hex text into raw bytes, so each expectation reads as the bytes on the wire.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

TEST(Socks5Messages, Greeting)
{
    // Version 5 offers two methods: no authentication (00) and username/password (02).
    EXPECT_EQ(Socks5Greeting(), Hex("05020002"));
}

TEST(Socks5Messages, AuthRequest)
{
    // Version 1 followed by a length-prefixed username and password. Empty fields give two zero
    // lengths.
    EXPECT_EQ(Socks5AuthRequest({}, {}), Hex("010000"));
    EXPECT_EQ(Socks5AuthRequest(QStringLiteral("ab"), QStringLiteral("xyz")),
              Hex("010261620378797a"));
    const QString longest(255, QLatin1Char('u'));
    const std::optional<QByteArray> r = Socks5AuthRequest(longest, longest);
    ASSERT_TRUE(r);
    // 3 + 255 + 255 = 513 bytes. The password's length byte sits at 1 + 1 + 255 = 257.
    EXPECT_EQ(r->size(), 3 + 255 + 255);
    EXPECT_EQ(quint8(r->at(1)), 255);
    EXPECT_EQ(quint8(r->at(257)), 255);

    // A field longer than 255 characters, or one holding Chinese characters, yields no request.
    EXPECT_FALSE(Socks5AuthRequest(QString(256, QLatin1Char('u')), {}));
    EXPECT_FALSE(Socks5AuthRequest({}, QString(256, QLatin1Char('p'))));
    EXPECT_FALSE(Socks5AuthRequest(QStringLiteral("用户"), {}));
    EXPECT_FALSE(Socks5AuthRequest({}, QStringLiteral("pa密")));
}

TEST(Socks5Messages, ConnectRequest)
{
    // Version 5, CONNECT, reserved 0 and address type 1, then the four address bytes and the port
    // high byte first: 9000 is 0x2328.
    EXPECT_EQ(Socks5ConnectRequest(QStringLiteral("10.1.2.3"), 9000), Hex("050100010a0102032328"));
    EXPECT_EQ(Socks5ConnectRequest(QStringLiteral("255.0.0.1"), 65535),
              Hex("05010001ff000001ffff"));
    EXPECT_EQ(Socks5ConnectRequest(QStringLiteral("127.0.0.1"), 1), Hex("050100017f0000010001"));
}

TEST(Socks5Messages, ConnectRequestRefusesWhatCannotBeWritten)
{
    // Only four decimal parts of 0..255 are written. Empty or extra parts, signs, spaces, an
    // over-long part such as 0001, names and IPv6 text are all refused.
    for (const char *host :
         {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", " 1.2.3.4", "1.2.3.4 ",
          "-1.2.3.4", "+1.2.3.4", "0001.2.3.4", "example.com", "::1"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(Socks5ConnectRequest(QString::fromLatin1(host), 80));
    }
    // Ports outside 1..65535 yield no request.
    for (const int port : {0, -1, 65536, 100000}) {
        SCOPED_TRACE(port);
        EXPECT_FALSE(Socks5ConnectRequest(QStringLiteral("1.2.3.4"), port));
    }
}

// step picks which reply is expected: 2 for the greeting, 4 for authentication and 6 for connect.
struct ShapeCase
{
    const char *name;
    int step;
    const char *hex;
    Socks5ReplyShape::Kind kind;
    int length; // for Whole
};

void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Socks5Shape : public testing::TestWithParam<ShapeCase>
{};

TEST_P(Socks5Shape, JudgedOnlyWhenWhole)
{
    const QByteArray bytes = Hex(GetParam().hex);
    const Socks5ReplyShape s = Socks5ReplyShapeOf(
        GetParam().step, reinterpret_cast<const std::uint8_t *>(bytes.constData()),
        static_cast<int>(bytes.size()));
    EXPECT_EQ(s.kind, GetParam().kind);
    if (GetParam().kind == Socks5ReplyShape::Whole) {
        EXPECT_EQ(s.length, GetParam().length);
    }
}

using K = Socks5ReplyShape;
// A connect reply has a 4-byte header, then an address and 2 port bytes: IPv4 gives 4 + 4 + 2 =
// 10, a 3-byte name gives 4 + 1 + 3 + 2 = 10, and IPv6 gives 4 + 16 + 2 = 22. Trailing data is not
// counted, a refusal is still Whole, and a wrong version or unknown address type is Malformed as
// soon as its byte arrives.
INSTANTIATE_TEST_SUITE_P(
    Replies, Socks5Shape,
    testing::Values(
        ShapeCase{"greetingEmpty", 2, "", K::Incomplete, 0},
        ShapeCase{"greetingOneByte", 2, "05", K::Incomplete, 0},
        ShapeCase{"greetingWhole", 2, "0502", K::Whole, 2},
        ShapeCase{"authOneByte", 4, "01", K::Incomplete, 0},
        ShapeCase{"authWhole", 4, "0100", K::Whole, 2},
        ShapeCase{"connectThree", 6, "050000", K::Incomplete, 0},
        ShapeCase{"connectIpv4Short", 6, "050000017f000001", K::Incomplete, 0},
        ShapeCase{"connectIpv4", 6, "050000017f0000011f90", K::Whole, 10},
        ShapeCase{"connectIpv4JoinedToData", 6, "050000017f0000011f90aabbcc", K::Whole, 10},
        ShapeCase{"connectDomainNoLength", 6, "05000003", K::Incomplete, 0},
        ShapeCase{"connectDomain", 6, "05000003036162630050", K::Whole, 10},
        ShapeCase{"connectIpv6", 6, "05000004000000000000000000000000000000011f90", K::Whole, 22},
        ShapeCase{"connectRefusedWhole", 6, "05050001000000000000", K::Whole, 10},
        ShapeCase{"connectNotVersion5", 6, "04", K::Malformed, 0},
        ShapeCase{"connectUnknownType", 6, "05000002", K::Malformed, 0}),
    [](const testing::TestParamInfo<ShapeCase> &info) { return std::string(info.param.name); });

} // namespace
