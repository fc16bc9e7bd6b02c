// The game result against the scripted server: four players seated, the four result blocks of
// a hand, the score record the client keeps and the ready block its countdown sends; a
// departure behind a result that never completes.
#include "client_run.h"
#include "client_texts.h"

#include "blocks.h"
#include "table_server.h"
#include "wait.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace app_test::result_test {
namespace {

// alice sits on seat 4: seat 8 (bob, "南风") on her left, 1 opposite, 2 on her right.
constexpr int kAliceSeat = 4;
// One seat of the four: its seat bit, its account and its nickname as GBK bytes, all taken into
// its info block.
struct Player
{
    int bit;
    QByteArray account;
    QByteArray nicknameGbk;
};
// SeatFour sends the info blocks in this order, alice first.
const Player kPlayers[] = {
    {4, "alice", QByteArray::fromHex("b6abb7e7")},
    {8, "bob", QByteArray::fromHex("c4cfb7e7")},
    {1, "carol", QByteArray::fromHex("cef7b7e7")},
    {2, "dave", QByteArray::fromHex("b1b1b7e7")},
};

QByteArray InfoBlock(const Player &p)
{
    // Every block is built from alice's point of view, with localBit 4, so the client places each
    // peer relative to her seat.
    return peers::PlayerInfo({.localBit = kAliceSeat,
                              .seatBit = p.bit,
                              .nicknameGbk = p.nicknameGbk,
                              .account = p.account});
}

class ResultTest : public AppTest
{
protected:
    // Logs in, sends all four info blocks, then waits for the 15-second start notice that a full
    // table brings.
    void SeatFour()
    {
        server.SetAcceptLogin(true);
        PlayerLine line;
        line.serverPort = server.Port();
        StartClient(line.Text());
        ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 10000));
        for (const Player &p : kPlayers)
            ASSERT_TRUE(server.Send(InfoBlock(p)));
        ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("游戏将在15秒内开始")), 5000));
    }
    // Where the client keeps its score record, inside the test's directory.
    QString RecordPath() const { return dir.filePath(QStringLiteral("data/morvask/info.qdx")); }
    bool DepartureShown() const
    {
        // The departure line, followed by a time of any digits in h:m:s form.
        const QRegularExpression re(QStringLiteral("^sysmsg\t0\t南风退出了游戏 \\d+:\\d+:\\d+$"));
        for (const QString &l : Trace())
            if (re.match(l).hasMatch())
                return true;
        return false;
    }
};

TEST_F(ResultTest, AHandsResultIsShownAndSavedAndTheCountdownSendsReady)
{
    SeatFour();
    ASSERT_TRUE(server.Send(peers::SeatResult({.seatBit = 4, .subtotal = 100, .finalScore = 100})));
    ASSERT_TRUE(server.Send(peers::SeatResult({.seatBit = 8, .subtotal = 100, .finalScore = 100})));
    // The seat 1 result is the hand's winner, at level 2, and its final line is the one the record
    // check below looks for.
    ASSERT_TRUE(server.Send(peers::SeatResult(
        {.seatBit = 1, .won = true, .subtotal = 300, .finalScore = 300, .level = 2})));
    // Taken just before the fourth and last block, so the ready block's delay is measured from the
    // moment the result completes.
    const qint64 lastAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(
        peers::SeatResult({.seatBit = 2, .subtotal = 100, .finalScore = 100, .stake = 50})));

    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("请点击【继续】按钮继续游戏！")), 5000))
        << Dump().toStdString();
    EXPECT_TRUE(WaitForTrace(SysMsg(1, QStringLiteral("游戏将在15秒内开始")), 5000));
    EXPECT_TRUE(WaitForTrace(
        TraceLine({QStringLiteral("sound"), QStringLiteral("wave"),
                   QStringLiteral("\\..\\common\\kest\\sys150.wav"), QStringLiteral("once")}),
        5000))
        << Dump().toStdString();

    QFile record(RecordPath());
    ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << RecordPath().toStdString();
    const QByteArray bytes = record.readAll();
    // The record's first section is hand 1.
    EXPECT_TRUE(bytes.startsWith("[juNum:1]\r\n"));
    EXPECT_TRUE(bytes.contains("count( 6 )=1\r\n")) << "the winner's final line";
    // Neither the group nor others may read the record.
    EXPECT_EQ(record.permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // The result's own 15-second countdown sends ready, once.
    ASSERT_TRUE(server.WaitForInstruction(16, 25000)) << Dump().toStdString();
    const peers::ReceivedBlock ready = server.ReceivedWith(16).front();
    // The ready block carries alice's seat in field 6 and 1 in field 15.
    EXPECT_EQ(ready.bytes, peers::MakeBlock(16, {{6, kAliceSeat}, {15, 1}}));
    // At least 14 s after the last result block, so the ready comes from the countdown and is not
    // sent at once.
    EXPECT_GE(ready.atMs - lastAt, 14000);
    // Another 500 ms must pass without a second ready block.
    peers::RunEventsFor(500);
    EXPECT_EQ(server.ReceivedWith(16).size(), 1u);
    EXPECT_TRUE(ClientRunning());
}

TEST_F(ResultTest, ADepartureBehindAResultThatNeverCompletesIsNotHeldForEver)
{
    SeatFour();
    // Only three of the four seats send a result, so the result never completes.
    for (int bit : {4, 8, 1})
        ASSERT_TRUE(server.Send(peers::SeatResult({.seatBit = bit})));
    // The departure block, instruction 21.
    QByteArray left = peers::MakeBlock(21, {{8, 1}, {11, 1}});
    peers::PutBytes(left, 16, "cob"); // shifted: 'c' is 'b' + 1
    const qint64 sentAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(left));
    ASSERT_TRUE(peers::WaitUntil([&] { return DepartureShown(); }, 15000)) << Dump().toStdString();
    // Held while the result could still complete (5 s after its last block).
    EXPECT_GE(server.ElapsedMs() - sentAt, 4000);
    // The continue prompt never appears, because the result stays incomplete.
    EXPECT_EQ(TraceCount(SysMsg(0, QStringLiteral("请点击【继续】按钮继续游戏！"))), 0);
    EXPECT_TRUE(ClientRunning());
}

} // namespace
} // namespace app_test::result_test
