// Whole hands against the scripted server: the deal, the claiming's end, every seat's plays and
// passes, the result and the next game, with every block the client sends checked byte for
// byte. The local player cannot click here, so her turns are decided by the countdowns: two
// 10-second play countdowns run out, which switches away mode on, and from then on every
// countdown acts after one second.
#include "whole_hand.h"

#include "client_texts.h"

#include "blocks.h"
#include "wait.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>

namespace app_test::whole_hand {
namespace {

using peers::CardCode;

constexpr int kPair = 2;
constexpr int kSingle = 1;
constexpr int kHighTriple = 8;
constexpr int kFour = 9;

// Waits for the n-th game block the client sends (1-based).
#define ASSERT_GAME_BLOCKS(n, ms)                                                                  \
    ASSERT_TRUE(peers::WaitUntil([&] { return GameBlocks().size() >= std::size_t(n); }, ms))       \
        << Dump().toStdString()

TEST_F(WholeHandTest, TheVexarLeadsByCountdownIntoAwayModeThenAwayTheNextGameIsClaimedAndPassed)
{
    SeatFour();
    DealAlice();
    // Nobody but alice claimed: she is the Vexar and takes the five bottom cards.
    ASSERT_TRUE(
        server.Send(peers::VexarReport(kAlice, 8, kWildRank,
                                       {CardCode(4, 2, 13), CardCode(6, 1, 14), CardCode(8, 8, 15),
                                        CardCode(9, 1, 16), CardCode(12, 8, 17)})));
    const qint64 firstTurnAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(peers::PlayReport(kAlice, kAlice, kNoAction, kLead)));

    // First lead: the countdown plays the lowest pair, the two threes, in hand order (sorted
    // highest first: clubs above diamonds).
    ASSERT_GAME_BLOCKS(1, 25000);
    EXPECT_EQ(GameBlocks()[0], PlayBlock(kPair, {2, 1}));
    EXPECT_GE(server.ReceivedWith(7)[0].atMs - firstTurnAt, 10000); // late, never early
    ASSERT_TRUE(
        SendAll({Played(kAlice, kBob, kPair, {CardCode(3, 2, 2), CardCode(3, 1, 1)}),
                 Passed(kBob, kCarol), Passed(kCarol, kDave), Passed(kDave, kAlice, kLead)}));

    // Second lead runs out as well: the pair of fours, one from the bottom, and away mode.
    ASSERT_GAME_BLOCKS(2, 25000);
    EXPECT_EQ(GameBlocks()[1], PlayBlock(kPair, {13, 3}));
    ASSERT_TRUE(
        WaitForTrace(TraceLine({QStringLiteral("window"), QStringLiteral("minimized")}), 5000));
    EXPECT_TRUE(WaitForSysCommand(kScMinimize, 1, 5000)) << "the lobby goes away with the table";

    ASSERT_TRUE(SendAll({Played(kAlice, kBob, kPair, {CardCode(4, 2, 13), CardCode(4, 1, 3)}),
                         Passed(kBob, kCarol), Passed(kCarol, kDave)}));
    const qint64 awayTurnAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(Passed(kDave, kAlice, kLead)));
    // In away mode the countdown runs one second: the lowest single, the five.
    ASSERT_GAME_BLOCKS(3, 10000);
    EXPECT_EQ(GameBlocks()[2], PlayBlock(kSingle, {4}));
    EXPECT_LT(server.ReceivedWith(7)[2].atMs - awayTurnAt, 8000) << "not a 10-second countdown";

    // The server ends the hand: alice's side won. The ready countdown runs one second too.
    ASSERT_TRUE(server.Send(Played(kAlice, kBob, kSingle, {CardCode(5, 1, 4)})));
    ASSERT_TRUE(SendAll(Results(kAlice)));
    ASSERT_GAME_BLOCKS(4, 10000);
    EXPECT_EQ(GameBlocks()[3], ReadyBlock());

    peers::RunEventsFor(1500);
    EXPECT_EQ(GameBlocks().size(), 4u) << "no claim answer, no pass, one ready";

    // The next game, still away: the claim countdown declines after a second, dave is the
    // Vexar, and alice's turn to beat his ace passes after a second.
    ASSERT_TRUE(server.Send(peers::DealBlock(kAlice, DealtCards(), 78)));
    ASSERT_TRUE(WaitForTrace(Picture(QStringLiteral("imgDiPai"), 400), 10000, 2));
    const qint64 claimAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(peers::BidTurn(kAlice)));
    ASSERT_GAME_BLOCKS(5, 15000);
    EXPECT_EQ(GameBlocks()[4], peers::MakeBlock(2, {{6, kAlice}, {11, 1}}));
    EXPECT_LT(server.ReceivedWith(2)[0].atMs - claimAt, 10000) << "not a 15-second countdown";
    ASSERT_TRUE(SendAll({peers::VexarReport(kDave, 4, kWildRank),
                         peers::PlayReport(kDave, kDave, kNoAction, kLead),
                         Played(kDave, kAlice, kSingle, {CardCode(15, 4, 40)})}));
    ASSERT_GAME_BLOCKS(6, 15000);
    EXPECT_EQ(GameBlocks()[5], PassBlock());
    ASSERT_TRUE(SendAll({Passed(kAlice, kBob), Passed(kBob, kCarol), Passed(kCarol, kDave)}));
    ASSERT_TRUE(SendAll(Results(kDave)));
    ASSERT_GAME_BLOCKS(7, 10000);
    EXPECT_EQ(GameBlocks()[6], ReadyBlock());

    peers::RunEventsFor(1500);
    EXPECT_EQ(GameBlocks().size(), 7u);
    EXPECT_EQ(server.ReceivedWith(2).size(), 1u);
    const QStringList trace = Trace();
    const qsizetype away =
        trace.indexOf(TraceLine({QStringLiteral("window"), QStringLiteral("minimized")}));
    EXPECT_EQ(trace.indexOf(TraceLine({QStringLiteral("window"), QStringLiteral("normal")}), away),
              -1)
        << "away mode keeps the table minimised through the next deal";
    EXPECT_TRUE(ClientRunning());
}

TEST_F(WholeHandTest, AnotherSeatIsTheVexarBombsRaiseTheMultiplierThenCoinsAndADeparture)
{
    SeatFour();
    DealAlice();
    ASSERT_TRUE(server.Send(peers::VexarReport(kBob, 8, kWildRank)));
    ASSERT_TRUE(WaitForTrace(Picture(QStringLiteral("imgQuonPi"), 3 * 16 + kWildRank), 10000))
        << Dump().toStdString();

    // bob leads a six; carol bombs with three jacks, dave with four queens.
    ASSERT_TRUE(SendAll({peers::PlayReport(kBob, kBob, kNoAction, kLead),
                         Played(kBob, kCarol, kSingle, {CardCode(6, 8, 30)}),
                         Played(kCarol, kDave, kHighTriple,
                                {CardCode(11, 1, 31), CardCode(11, 4, 32), CardCode(11, 8, 33)})}));
    const qint64 turnBlocksAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(Played(
        kDave, kAlice, kFour,
        {CardCode(12, 1, 34), CardCode(12, 2, 35), CardCode(12, 4, 36), CardCode(12, 8, 37)})));
    ASSERT_TRUE(WaitForTrace(TraceLine({QStringLiteral("multiple"), QStringLiteral("8")}), 10000))
        << Dump().toStdString();
    // Three jacks double it, four queens (a big bomb) quadruple it.
    EXPECT_EQ(Matching(QStringLiteral("^multiple\t")),
              QStringList({TraceLine({QStringLiteral("multiple"), QStringLiteral("2")}),
                           TraceLine({QStringLiteral("multiple"), QStringLiteral("8")})}));
    // The voice is traced just after the multiplier: a reader may find the one line without the
    // other yet.
    const QString bombVoice = QStringLiteral("^sound\teffect\t.*zhadan\\.wav\t");
    peers::WaitUntil([&] { return Matching(bombVoice).size() >= 2; }, 5000);
    EXPECT_EQ(Matching(bombVoice).size(), 2u) << "each bomb has its voice";

    // alice cannot beat four queens: her countdown passes for her, once.
    ASSERT_GAME_BLOCKS(1, 25000);
    EXPECT_EQ(GameBlocks()[0], PassBlock());
    EXPECT_GE(server.ReceivedWith(7)[0].atMs - turnBlocksAt, 10000);

    // The others pass, dave's queens win the trick; the server ends the hand for bob's side.
    ASSERT_TRUE(SendAll({Passed(kAlice, kBob), Passed(kBob, kCarol)}));
    ASSERT_TRUE(SendAll(Results(kBob)));
    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("请点击【继续】按钮继续游戏！")), 10000))
        << Dump().toStdString();

    // Between games carol runs short of coins, then bob leaves: the ready countdown restarts
    // at 10 seconds and sends ready once.
    ASSERT_TRUE(server.Send(CoinShortage(kCarol)));
    ASSERT_TRUE(WaitForTrace(SysMsg(0, QStringLiteral("玩家西风金币不够，退出游戏！")), 5000));
    const qint64 leftAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(Departure("bob")));
    ASSERT_TRUE(peers::WaitUntil(
        [&] {
            return !Matching(QStringLiteral("^sysmsg\t0\t南风退出了游戏 \\d+:\\d+:\\d+$"))
                        .isEmpty();
        },
        5000))
        << Dump().toStdString();
    ASSERT_GAME_BLOCKS(2, 20000);
    EXPECT_EQ(GameBlocks()[1], ReadyBlock());
    EXPECT_GE(server.ReceivedWith(16)[0].atMs - leftAt, 9000);
    peers::RunEventsFor(1500);
    EXPECT_EQ(GameBlocks().size(), 2u);
    EXPECT_TRUE(server.ReceivedWith(2).empty());
    EXPECT_EQ(server.OpenConnections(), 1);
}

TEST_F(WholeHandTest, TurnsTheServerTakesAwayAreNotAnsweredLaterOnlyTheCurrentOneIs)
{
    SeatFour();
    DealAlice();
    // alice's claim turn, then the server moves on to bob before her countdown runs out.
    const qint64 firstTurnAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(peers::BidTurn(kAlice)));
    peers::RunEventsFor(2000);
    ASSERT_TRUE(SendAll({peers::BidTurn(kBob), peers::VexarReport(kBob, 8, kWildRank),
                         peers::PlayReport(kBob, kBob, kNoAction, kLead),
                         Played(kBob, kCarol, kSingle, {CardCode(7, 8, 30)}), Passed(kCarol, kDave),
                         Played(kDave, kAlice, kSingle, {CardCode(9, 4, 31)})}));
    // Her turn to play, taken away as well (the server passed for her).
    peers::RunEventsFor(2000);
    ASSERT_TRUE(server.Send(Passed(kAlice, kBob)));
    // Both of her countdowns would have acted by now (16 and 11 seconds).
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ElapsedMs() - firstTurnAt > 19000; }, 25000));
    EXPECT_TRUE(GameBlocks().empty()) << Dump().toStdString();

    // A turn that stays hers is answered, once.
    ASSERT_TRUE(
        SendAll({Played(kBob, kCarol, kSingle, {CardCode(14, 8, 32)}), Passed(kCarol, kDave)}));
    const qint64 turnAt = server.ElapsedMs();
    ASSERT_TRUE(server.Send(Passed(kDave, kAlice)));
    ASSERT_GAME_BLOCKS(1, 25000);
    EXPECT_EQ(GameBlocks()[0], PassBlock());
    EXPECT_GE(server.ReceivedWith(7)[0].atMs - turnAt, 10000);
    peers::RunEventsFor(1500);
    EXPECT_EQ(GameBlocks().size(), 1u);
    EXPECT_TRUE(ClientRunning());
}

TEST_F(WholeHandTest, ADepartureMidHandEndsTheGameWithNothingSentForTheTurn)
{
    SeatFour();
    DealAlice();
    ASSERT_TRUE(SendAll({peers::VexarReport(kCarol, 8, kWildRank),
                         peers::PlayReport(kCarol, kCarol, kNoAction, kLead),
                         Played(kCarol, kDave, kSingle, {CardCode(7, 2, 30)}),
                         Played(kDave, kAlice, kSingle, {CardCode(9, 4, 31)})}));
    // alice's turn is running when dave leaves: the game ends there.
    peers::RunEventsFor(1500);
    ASSERT_TRUE(server.Send(GameEndingDeparture(kDave)));
    ASSERT_TRUE(WaitForTrace(
        TraceLine({QStringLiteral("notice"), QStringLiteral("玩家北风,退出了游戏！游戏结束！")}),
        10000))
        << Dump().toStdString();
    EXPECT_TRUE(ClosedWithoutLeaveOrReconnection()) << Dump().toStdString();
    EXPECT_TRUE(GameBlocks().empty());
}

} // namespace
} // namespace app_test::whole_hand
