// The deal against the scripted server: the hand dealt with its flights, and the lobby's leave
// request and a dropped link arriving while the flights run, handled once the deal is done.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "wait.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

namespace app_test {
namespace {

constexpr int kDealtSeat = 4;

QByteArray DealtPlayer()
{
    return peers::PlayerInfo({.localBit = kDealtSeat,
                              .seatBit = kDealtSeat,
                              .nicknameGbk = QByteArray::fromHex("b6abb7e7"),
                              .avatar = "m3",
                              .coins = 5000,
                              .account = "alice"});
}

QByteArray DealtHandBlock()
{
    // The block holds seat kDealtSeat and 12, the number of cards the loop writes.
    QByteArray b = peers::MakeBlock(1, {{6, kDealtSeat}, {8, 12}});
    const int ranks[12] = {3, 5, 7, 9, 11, 13, 15, 16, 4, 6, 8, 10};
    // Each card is a little-endian word at 16+4i: i+1 in the top byte, the rank in bits 8 to 15,
    // and one low bit cycling with i%4. For i=5 that is (6<<24)|(13<<8)|(1<<1) = 0x06000D02.
    for (int i = 0; i < 12; ++i)
        peers::PutLe32(b, 16 + 4 * i,
                       (std::uint32_t(i + 1) << 24) | (std::uint32_t(ranks[i]) << 8) |
                           (1u << (i % 4)));
    peers::PutLe32(b, 268, 77);
    return b;
}

class DealTest : public AppTest
{
protected:
    void Seated()
    {
        server.SetAcceptLogin(true);
        PlayerLine line;
        line.serverPort = server.Port();
        StartClient(line.Text());
        ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 10000));
        ASSERT_TRUE(server.Send(DealtPlayer()));
        // The deal is sent only after this seat's picture is traced.
        ASSERT_TRUE(WaitForTrace(Picture(QStringLiteral("Tou(0)"), 242), 5000));
    }
    // Deals and waits until the first card flies.
    void DealAndWaitForTheFlights()
    {
        ASSERT_TRUE(server.Send(DealtHandBlock()));
        // The first card's flight is the mark that the steps which follow fall inside the flights.
        ASSERT_TRUE(WaitForTrace(Picture(QStringLiteral("imgCardMove"), 400), 5000));
    }
    static QString Picture(const QString &control, int id)
    {
        return TraceLine({QStringLiteral("picture"), control, QString::number(id)});
    }
    // Index of the first trace line equal to line, -1 when none.
    int IndexOf(const QString &line) const { return int(Trace().indexOf(line)); }
    // The deal counts as finished at this line: both tests compare trace positions against it.
    const QString bottomCards = Picture(QStringLiteral("imgDiPai"), 400);
};

TEST_F(DealTest, TheLobbysLeaveRequestDuringTheFlightsLeavesOnceTheHandIsDealt)
{
    Seated();
    DealAndWaitForTheFlights();
    ASSERT_TRUE(PostToTable(kTableClosed));
    ASSERT_TRUE(server.WaitForInstruction(16, 5000)) << Dump().toStdString();
    const auto leave = server.ReceivedWith(16);
    // Only one byte of the first leave block is checked.
    EXPECT_EQ(leave.front().bytes.at(15), 1);
    ASSERT_TRUE(
        WaitForTrace(TraceLine({QStringLiteral("window"), QStringLiteral("minimized")}), 5000));
    // Trace positions give the order deferred < dealt < minimized. IndexOf returns -1 for a
    // missing line, and that is why deferred is checked for -1 separately.
    const int dealt = IndexOf(bottomCards);
    const int deferred =
        IndexOf(TraceLine({QStringLiteral("deferred"), QStringLiteral("lobby leave request")}));
    const int minimized =
        IndexOf(TraceLine({QStringLiteral("window"), QStringLiteral("minimized")}));
    EXPECT_GE(deferred, 0) << Dump().toStdString();
    EXPECT_GT(dealt, deferred) << "the request came after the deal";
    EXPECT_GT(minimized, dealt) << "the table was left in the middle of the deal";
    EXPECT_EQ(PostCount(0x467), 1) << "the deal told the lobby once";
    // The leave must also close every connection to the server.
    EXPECT_TRUE(peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 5000));
    EXPECT_TRUE(ClientRunning());
}

TEST_F(DealTest, ALinkDroppedDuringTheFlightsIsReconnectedAfterTheDeal)
{
    Seated();
    DealAndWaitForTheFlights();
    // The link is dropped while the cards are still flying.
    server.DropLink();
    ASSERT_TRUE(WaitForTrace(bottomCards, 5000)) << Dump().toStdString();
    ASSERT_TRUE(server.WaitForInstruction(28, 10000)) << Dump().toStdString();
    // If the reconnecting text never appears, its -1 index makes this check fail.
    EXPECT_GT(IndexOf(SysMsg(0, kReconnectingText)), IndexOf(bottomCards));
    EXPECT_TRUE(ClientRunning());
}

} // namespace
} // namespace app_test
