// The players at the table against the scripted server: four players seated with their
// profiles, a departure between games and one that ends the game, coin shortages.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "table_server.h"
#include "wait.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace app_test {
namespace {

struct Seat
{
    int bit;
    QByteArray account;
    QByteArray nicknameGbk;
    QByteArray avatar;
    std::uint32_t coins;
    QByteArray levelGbk;
    QByteArray tagGbk;
};

// The local player "alice" sits on seat 4: seat 8 is on her left, 1 opposite, 2 on her right.
const Seat kSeats[] = {
    {4, "alice", QByteArray::fromHex("b6abb7e7"), "m3", 19999, QByteArray::fromHex("b5dad2bbbcb6"),
     QByteArray::fromHex("bbe1d4b1")},
    {8,
     "bob",
     QByteArray::fromHex("c4cfb7e7"),
     "w10",
     20000,
     QByteArray::fromHex("b5dacaaebcb6"),
     {}},
    {1,
     "carol",
     QByteArray::fromHex("cef7b7e7"),
     "m10",
     59999,
     QByteArray::fromHex("b5dab6fecaaed2bbbcb6"),
     {}},
    {2,
     "dave",
     QByteArray::fromHex("b1b1b7e7"),
     "w2",
     60000,
     QByteArray::fromHex("b5dacbc4caaebcb6"),
     {}},
};
constexpr int kLocalSeat = 4;

QByteArray PlayerBlock(const Seat &s)
{
    QByteArray b = peers::PlayerInfo({.localBit = kLocalSeat,
                                      .seatBit = s.bit,
                                      .nicknameGbk = s.nicknameGbk,
                                      .avatar = s.avatar,
                                      .coins = s.coins,
                                      .levelGbk = s.levelGbk,
                                      .account = s.account});
    peers::PutBytes(b, 184, s.tagGbk);
    return b;
}

class PlayersTest : public AppTest
{
protected:
    void SeatFour()
    {
        server.SetAcceptLogin(true);
        PlayerLine line;
        line.serverPort = server.Port();
        StartClient(line.Text());
        ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 10000));
        for (const Seat &s : kSeats)
            ASSERT_TRUE(server.Send(PlayerBlock(s)));
        ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("游戏将在15秒内开始")), 5000));
        ASSERT_TRUE(WaitForTrace(Picture(QStringLiteral("Tou(3)"), 251), 5000));
    }
    static QString Picture(const QString &control, int id)
    {
        return TraceLine({QStringLiteral("picture"), control, QString::number(id)});
    }
    // The trace lines that match a pattern.
    QStringList Matching(const QString &pattern) const
    {
        const QRegularExpression re(pattern);
        QStringList out;
        for (const QString &l : Trace()) {
            if (re.match(l).hasMatch())
                out << l;
        }
        return out;
    }
    bool ClosedWithoutLeaveOrReconnection()
    {
        if (!peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 5000))
            return false;
        peers::RunEventsFor(4000); // a reconnection would try after 3 s
        return server.ConnectionsAccepted() == 1 && server.ReceivedWith(16).empty() &&
               ClientRunning();
    }
};

TEST_F(PlayersTest, FourSeatedThenADepartureBetweenGamesRestartsTheReadyCountdown)
{
    SeatFour();
    // Avatars (m3 → 2, w10 → 19, m10 → 9, w2 → 11, pictures from 240) and ready badges by
    // wealth (19999 → tier 0, 20000 and 59999 → 1, 60000 → 2, pictures from 280) by position.
    const int avatars[] = {242, 259, 249, 251};
    const int badges[] = {280, 281, 281, 282};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(TraceCount(Picture(QStringLiteral("Tou(%1)").arg(p), avatars[p])), 1) << p;
        EXPECT_EQ(TraceCount(Picture(QStringLiteral("OK(%1)").arg(p), badges[p])), 1) << p;
    }
    EXPECT_EQ(TraceCount(SysMsg(0, QStringLiteral("游戏将在15秒内开始"))), 1);

    // The next game, then bob leaves: a 10-second ready countdown, then ready goes out.
    ASSERT_TRUE(server.Send(peers::MakeBlock(16, {{15, 2}})));
    QByteArray left = peers::MakeBlock(21, {{8, 1}, {11, 1}});
    peers::PutBytes(left, 16, "cob"); // shifted: 'c' is 'b' + 1
    const qint64 sentAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(left));
    ASSERT_TRUE(peers::WaitUntil(
        [&] {
            return !Matching(QStringLiteral("^sysmsg\t0\t南风退出了游戏 \\d+:\\d+:\\d+$"))
                        .isEmpty();
        },
        5000))
        << Dump().toStdString();
    ASSERT_TRUE(server.WaitForInstruction(16, 20000));
    const peers::ReceivedBlock ready = server.ReceivedWith(16).front();
    EXPECT_EQ(ready.bytes, peers::MakeBlock(16, {{6, kLocalSeat}, {15, 1}}));
    // Ten seconds counted down (a loaded machine may be late, never early).
    EXPECT_GE(ready.atMs - sentAt, 9000);
    EXPECT_EQ(server.ReceivedWith(16).size(), 1u);
    EXPECT_TRUE(ClientRunning());
}

TEST_F(PlayersTest, ADepartureThatEndsTheGameNamesThePlayerAndClosesTheLink)
{
    SeatFour();
    ASSERT_TRUE(server.Send(peers::MakeBlock(16, {{15, 1}, {6, 15 - 1}}))); // carol left
    ASSERT_TRUE(WaitForTrace(
        TraceLine({QStringLiteral("notice"), QStringLiteral("玩家西风,退出了游戏！游戏结束！")}),
        5000))
        << Dump().toStdString();
    EXPECT_EQ(Matching(QStringLiteral("^sysmsg\t0\t西风,退出了游戏！ \\d+:\\d+:\\d+$")).size(), 1);
    EXPECT_EQ(TraceCount(SysMsg(1, QStringLiteral("西风,请退出重新开始游戏."))), 1);
    EXPECT_TRUE(ClosedWithoutLeaveOrReconnection()) << Dump().toStdString();
}

TEST_F(PlayersTest, CoinShortages)
{
    SeatFour();
    // bob is short: the line, and the table goes on.
    ASSERT_TRUE(server.Send(peers::MakeBlock(16, {{15, 3}, {6, 15 - 8}})));
    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("玩家南风金币不够，退出游戏！")), 5000));
    const std::size_t keepAlives = server.ReceivedWith(24).size();
    ASSERT_TRUE(
        peers::WaitUntil([&] { return server.ReceivedWith(24).size() > keepAlives; }, 7000));
    EXPECT_EQ(server.OpenConnections(), 1);

    // Now alice and dave are short; byte 11 does not hold alice's seat: the subsidy notice.
    ASSERT_TRUE(server.Send(peers::MakeBlock(16, {{15, 9}, {6, 15 - 4 - 2}, {11, 8}})));
    ASSERT_TRUE(
        WaitForTrace(SysMsg(0, QStringLiteral("玩家北风，alice金币不够，退出游戏！")), 5000));
    ASSERT_TRUE(
        WaitForTrace(TraceLine({QStringLiteral("notice"),
                                QStringLiteral("您的金币不够，请领取低保或充值后继续游戏！")}),
                     5000));
    EXPECT_TRUE(ClosedWithoutLeaveOrReconnection()) << Dump().toStdString();
}

} // namespace
} // namespace app_test
