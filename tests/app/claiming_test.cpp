// Claiming against the scripted server: the claim turns go round the table with their pass
// bubbles, the local turn runs out and the client declines for the player on the wire, and the
// server names another seat the Vexar with the indicator card.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "table_server.h"
#include "wait.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <utility>

namespace app_test {
namespace {

// alice sits on seat 4: seat 8 is on her left (position 1), 1 opposite (2), 2 on her right (3).
constexpr int kAliceSeat = 4;

QByteArray SeatedPlayer(int seatBit, const QByteArray &account)
{
    // The nickname is the account, plain ASCII.
    return peers::PlayerInfo(
        {.localBit = kAliceSeat, .seatBit = seatBit, .nicknameGbk = account, .account = account});
}

QString PictureLine(const QString &control, int id)
{
    return TraceLine({QStringLiteral("picture"), control, QString::number(id)});
}

class ClaimingTest : public AppTest
{
protected:
    void SeatFour()
    {
        server.SetAcceptLogin(true);
        PlayerLine line;
        line.serverPort = server.Port();
        StartClient(line.Text());
        ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 10000));
        for (const auto &[bit, account] : {std::pair{4, "alice"}, std::pair{8, "bob"},
                                           std::pair{1, "carol"}, std::pair{2, "dave"}})
            ASSERT_TRUE(server.Send(SeatedPlayer(bit, account)));
        ASSERT_TRUE(WaitForTrace(PictureLine(QStringLiteral("Tou(3)"), 240), 5000));
    }
};

TEST_F(ClaimingTest, TheTurnsGoRoundAndTheLocalCountdownDeclinesThenAnotherSeatIsTheVexar)
{
    SeatFour();
    // Seats 2, 1 and 8 decline in turn: each turn shows the bubble of the seat before it.
    ASSERT_TRUE(server.Send(peers::BidTurn(2)));
    ASSERT_TRUE(server.Send(peers::BidTurn(1)));
    ASSERT_TRUE(WaitForTrace(PictureLine(QStringLiteral("Speak(3)"), 238), 5000))
        << Dump().toStdString();
    ASSERT_TRUE(server.Send(peers::BidTurn(8)));
    ASSERT_TRUE(WaitForTrace(PictureLine(QStringLiteral("Speak(2)"), 235), 5000));
    const qint64 turnAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(peers::BidTurn(kAliceSeat)));
    ASSERT_TRUE(WaitForTrace(PictureLine(QStringLiteral("Speak(1)"), 232), 5000));

    // Nobody answers: 15 seconds counted down, one more at 0, then the decline.
    ASSERT_TRUE(server.WaitForInstruction(2, 30000)) << Dump().toStdString();
    const peers::ReceivedBlock decline = server.ReceivedWith(2).front();
    EXPECT_EQ(decline.bytes, peers::MakeBlock(2, {{6, kAliceSeat}, {11, 1}}));
    EXPECT_GE(decline.atMs - turnAt, 15000); // a loaded machine may be late, never early

    // carol (seat 1, opposite) is the Vexar; the spades seven is turned up.
    ASSERT_TRUE(server.Send(peers::VexarReport(1, 8, 7)));
    ASSERT_TRUE(WaitForTrace(PictureLine(QStringLiteral("imgQuonPi"), 3 * 16 + 7), 5000))
        << Dump().toStdString();
    EXPECT_EQ(TraceCount(PictureLine(QStringLiteral("imgDizhu"), 402)), 1);
    EXPECT_EQ(TraceCount(PictureLine(QStringLiteral("Speak(2)"), 233)), 1);
    EXPECT_EQ(TraceCount(PictureLine(QStringLiteral("shanImage(1)"), 273)), 1);
    EXPECT_EQ(TraceCount(PictureLine(QStringLiteral("imgQuonpMove"), 3 * 16 + 7)), 1);

    // Nothing else was answered, and ready did not go out during the claiming.
    peers::RunEventsFor(1500);
    EXPECT_EQ(server.ReceivedWith(2).size(), 1u);
    EXPECT_TRUE(server.ReceivedWith(16).empty());
    EXPECT_TRUE(ClientRunning());
}

} // namespace
} // namespace app_test
