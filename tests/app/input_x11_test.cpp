// The table input end to end: the real program on a private X server (Xvfb with a window
// manager), driven only by real mouse clicks and key presses (xdotool) at the places the table's
// layout gives, against the scripted table server, on the design's screen and on a small one.
// Screenshots of each step are kept in the build folder.
#include "client_run.h"
#include "client_texts.h"
#include "table_server.h"
#include "x11_app_test.h"

#include "blocks.h"
#include "wait.h"
#include "x11_session.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace app_test {
namespace {

constexpr int kLocalSeat = 4;

QByteArray LocalPlayerBlock()
{
    return peers::PlayerInfo({.localBit = kLocalSeat,
                              .seatBit = kLocalSeat,
                              .nicknameGbk = QByteArray::fromHex("b6abb7e7"), // "东风"
                              .avatar = "m3",
                              .coins = 19999,
                              .account = "alice"});
}

QByteArray Cards(QByteArray block, int offset, const std::vector<std::uint32_t> &cards)
{
    for (std::size_t k = 0; k < cards.size(); ++k)
        peers::PutLe32(block, offset + 4 * int(k), cards[k]);
    return block;
}

std::uint32_t CardValue(int id, int rank, int suit)
{
    return (std::uint32_t(id) << 24) | (std::uint32_t(rank) << 8) | std::uint32_t(suit);
}

// A play report: actor, next seat, action (1 pass, 2 play), trick state, type and cards.
QByteArray Report(int actor, int next, int action, int trick, int type = 0,
                  const std::vector<std::uint32_t> &cards = {})
{
    return Cards(peers::MakeBlock(6, {{6, actor},
                                      {11, next},
                                      {12, action},
                                      {13, trick},
                                      {17, int(cards.size())},
                                      {18, type}}),
                 20, cards);
}

class InputX11Test : public X11AppTest
{
protected:
    InputX11Test() : X11AppTest(QStringLiteral("input_x11")) {}

    // Logs in, seats the local player and finds the table window.
    void Seat()
    {
        server.SetAcceptLogin(true);
        PlayerLine line;
        line.serverPort = server.Port();
        StartClient(line.Text(), x11.ClientEnvironment());
        ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 15000)) << Dump().toStdString();
        ASSERT_TRUE(server.Send(LocalPlayerBlock()));
        ASSERT_TRUE(WaitForTrace(
            TraceLine({QStringLiteral("picture"), QStringLiteral("Tou(0)"), QStringLiteral("242")}),
            5000));
        table = x11.WaitForSettledWindow(kTableCaption);
        ASSERT_NE(table, 0u);
    }
};

TEST_F(InputX11Test, ScoreBoardStartAwayModeAndLeavingWithRealClicksAndKeys)
{
    Seat();
    x11.Screenshot(QStringLiteral("01_seated"));

    // The score board opens and closes from its button. The button's hover picture shows the
    // client has the pointer over it before the press.
    ASSERT_TRUE(x11.MoveTo(OnTable(kScoreBoardButton)));
    ASSERT_TRUE(WaitForTrace(
        TraceLine({QStringLiteral("picture"), QStringLiteral("AnNiu(5)"), QStringLiteral("163")}),
        5000))
        << Dump().toStdString();
    ASSERT_TRUE(x11.Click(OnTable(kScoreBoardButton)));
    ASSERT_TRUE(x11.WaitForWindow(QStringLiteral("战绩板"), true)) << Dump().toStdString();
    x11.Screenshot(QStringLiteral("02_score_board"));
    ASSERT_TRUE(x11.Click(OnTable(kScoreBoardButton)));
    ASSERT_TRUE(x11.WaitForWindow(QStringLiteral("战绩板"), false));
    x11.Screenshot(QStringLiteral("03_score_board_closed"));

    // Start: one ready block, however often the latched button is pressed.
    const qint64 pressedAt = server.ElapsedMs();
    ASSERT_TRUE(x11.Click(OnTable(kStartButton)));
    ASSERT_TRUE(server.WaitForInstruction(16, 5000)) << Dump().toStdString();
    ASSERT_TRUE(x11.Click(OnTable(kStartButton)));
    peers::RunEventsFor(500);
    ASSERT_EQ(server.ReceivedWith(16).size(), 1u);
    EXPECT_EQ(server.ReceivedWith(16).front().bytes,
              peers::MakeBlock(16, {{6, kLocalSeat}, {15, 1}}));
    EXPECT_LT(server.ReceivedWith(16).front().atMs - pressedAt, 5000)
        << "the click sent it, not the 15-second countdown";
    x11.Screenshot(QStringLiteral("04_ready"));

    // F1 on the table: away mode minimises the table and the lobby.
    const int lobbyMinimisedBefore = SysCommandCount(kScMinimize);
    ASSERT_TRUE(x11.Click(OnTable(kBareTable)));
    ASSERT_TRUE(x11.Key("F1"));
    ASSERT_TRUE(x11.WaitForWindow(kTableCaption, false)) << Dump().toStdString();
    EXPECT_TRUE(WaitForSysCommand(kScMinimize, lobbyMinimisedBefore + 1, 5000));
    x11.Screenshot(QStringLiteral("05_away"));

    // Restoring the window ends away mode; the lobby goes down again behind it.
    const int lobbyMinimisedAway = SysCommandCount(kScMinimize);
    ASSERT_TRUE(x11.RunList({QStringLiteral("windowactivate"), QString::number(table)}));
    ASSERT_TRUE(x11.WaitForWindow(kTableCaption, true));
    EXPECT_TRUE(WaitForSysCommand(kScMinimize, lobbyMinimisedAway + 1, 5000));
    peers::RunEventsFor(500);
    x11.Screenshot(QStringLiteral("06_back"));

    // Esc opens the exit confirmation; its leave button leaves the table.
    ASSERT_TRUE(x11.Click(OnTable(kBareTable)));
    ASSERT_TRUE(x11.Key("Escape"));
    ASSERT_TRUE(x11.WaitForWindow(QStringLiteral("退出"), true)) << Dump().toStdString();
    x11.Screenshot(QStringLiteral("07_exit_dialog"));
    const qulonglong exitDialog = x11.Window(QStringLiteral("退出"));
    const int restoresBefore = SysCommandCount(kScRestore);
    ASSERT_TRUE(x11.Click(x11.Origin(exitDialog) + kLeaveButton));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(16).size() == 2; }, 5000))
        << Dump().toStdString();
    EXPECT_EQ(server.ReceivedWith(16).back().bytes,
              peers::MakeBlock(16, {{6, kLocalSeat}, {15, 1}}));
    EXPECT_TRUE(WaitForSysCommand(kScRestore, restoresBefore + 1, 5000));
    EXPECT_TRUE(peers::WaitUntil([&] { return server.OpenConnections() == 0; }, 5000));
    EXPECT_TRUE(x11.WaitForWindow(QStringLiteral("退出"), false));
    x11.Screenshot(QStringLiteral("08_left"));
    EXPECT_TRUE(ClientRunning()) << "the program waits for the lobby's next request";
}

TEST_F(InputX11Test, AHandPlayedWithClicksRaisingPlayingPassingAndAHint)
{
    Seat();
    ASSERT_TRUE(x11.Click(OnTable(kStartButton)));
    ASSERT_TRUE(server.WaitForInstruction(16, 5000));

    // Four triples of 4, 6, 8 and 10: any three neighbours of the sorted hand are one triple.
    std::vector<std::uint32_t> hand;
    for (int rank : {4, 6, 8, 10}) {
        for (int suit : {1, 2, 4})
            hand.push_back(CardValue(int(hand.size()), rank, suit));
    }
    ASSERT_TRUE(server.Send(Cards(peers::MakeBlock(1, {{6, kLocalSeat}, {8, 12}}), 16, hand)));
    // Seat 8 is the Vexar; aces are wild and nobody holds one.
    ASSERT_TRUE(server.Send(peers::MakeBlock(3, {{6, 8}, {14, 1}, {15, 14}})));
    ASSERT_TRUE(server.Send(Report(8, kLocalSeat, 0, 1)));
    peers::RunEventsFor(3000); // the deal's flights and the indicator card
    x11.Screenshot(QStringLiteral("10_dealt"));

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(x11.Click(OnTable(HandCard(i))));
    peers::RunEventsFor(300);
    x11.Screenshot(QStringLiteral("11_three_raised"));
    ASSERT_TRUE(x11.Click(OnTable(kBareTable), 3)); // the right button plays
    ASSERT_TRUE(server.WaitForInstruction(7, 5000)) << Dump().toStdString();
    const QByteArray play = server.ReceivedWith(7).back().bytes;
    EXPECT_EQ(int(std::uint8_t(play[15])), 2) << "a play";
    EXPECT_EQ(int(std::uint8_t(play[17])), 3);
    EXPECT_EQ(int(std::uint8_t(play[18])), 6) << "a triple";
    x11.Screenshot(QStringLiteral("12_played"));

    // Seat 2 answers with a bomb: the player passes with the pass button.
    ASSERT_TRUE(
        server.Send(Report(kLocalSeat, 2, 2, 0, 6, {CardValue(std::uint8_t(play[20]), 4, 1)})));
    ASSERT_TRUE(
        server.Send(Report(2, kLocalSeat, 2, 0, 8,
                           {CardValue(120, 13, 1), CardValue(121, 13, 2), CardValue(122, 13, 4)})));
    peers::RunEventsFor(1500);
    x11.Screenshot(QStringLiteral("13_bomb_to_beat"));
    ASSERT_TRUE(x11.Click(OnTable(kPassButton)));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(7).size() == 2; }, 5000))
        << Dump().toStdString();
    EXPECT_EQ(int(std::uint8_t(server.ReceivedWith(7).back().bytes[15])), 1) << "a pass";

    // A single 3 to beat: the hint raises a card that beats it and the play button plays it.
    ASSERT_TRUE(server.Send(Report(8, kLocalSeat, 2, 0, 1, {CardValue(123, 3, 8)})));
    peers::RunEventsFor(1500);
    ASSERT_TRUE(x11.Click(OnTable(kHintButton)));
    peers::RunEventsFor(300);
    x11.Screenshot(QStringLiteral("14_hint"));
    ASSERT_TRUE(x11.Click(OnTable(kPlayButton)));
    ASSERT_TRUE(peers::WaitUntil([&] { return server.ReceivedWith(7).size() == 3; }, 5000))
        << Dump().toStdString();
    const QByteArray single = server.ReceivedWith(7).back().bytes;
    EXPECT_EQ(int(std::uint8_t(single[15])), 2);
    EXPECT_EQ(int(std::uint8_t(single[17])), 1);
    EXPECT_EQ(int(std::uint8_t(single[18])), 1) << "a single";
    x11.Screenshot(QStringLiteral("15_hint_played"));
}

// The right click on the table that plays the last card: the server's report and the four
// results arrive while the play waits after the last card, and the score board they show stays
// shown, in front of the table, once the click's handler has returned.
TEST_F(InputX11Test, TheRightClickThatPlaysTheLastCardLeavesTheScoreBoardInFront)
{
    Seat();
    ASSERT_TRUE(x11.Click(OnTable(kStartButton)));
    ASSERT_TRUE(server.WaitForInstruction(16, 5000));

    // 3 to A, one of each: the whole hand is one straight. Seat 8 is the Vexar; twos are wild
    // and nobody holds one.
    std::vector<std::uint32_t> hand;
    for (int rank = 3; rank <= 14; ++rank)
        hand.push_back(CardValue(int(hand.size()), rank, 1 << (rank % 4)));
    ASSERT_TRUE(server.Send(Cards(peers::MakeBlock(1, {{6, kLocalSeat}, {8, 12}}), 16, hand)));
    ASSERT_TRUE(server.Send(peers::MakeBlock(3, {{6, 8}, {14, 1}, {15, 15}})));
    ASSERT_TRUE(server.Send(Report(8, kLocalSeat, 0, 1)));
    peers::RunEventsFor(3000); // the deal's flights and the indicator card

    QByteArray answer = Report(kLocalSeat, 2, 2, 0, 3, hand);
    for (const int seat : {kLocalSeat, 8, 1, 2})
        answer += peers::SeatResult({.seatBit = seat, .won = seat != 8, .finalScore = 100});
    server.SendOnInstruction(7, answer);

    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(x11.Click(OnTable(HandCard(i))));
    peers::RunEventsFor(300);
    x11.Screenshot(QStringLiteral("20_whole_hand_raised"));
    ASSERT_TRUE(x11.Click(OnTable(kBareTable), 3));
    ASSERT_TRUE(server.WaitForInstruction(7, 5000)) << Dump().toStdString();
    const QByteArray play = server.ReceivedWith(7).back().bytes;
    ASSERT_EQ(int(std::uint8_t(play[17])), 12) << "the whole hand";
    ASSERT_EQ(int(std::uint8_t(play[18])), 3) << "a straight";
    ASSERT_TRUE(x11.WaitForWindow(QStringLiteral("战绩板"), true)) << Dump().toStdString();

    // The play's wait ends two seconds after the last card: the board is still up after it.
    peers::RunEventsFor(3000);
    x11.Screenshot(QStringLiteral("21_score_board_after_the_last_card"));
    const qulonglong board = x11.Window(QStringLiteral("战绩板"));
    ASSERT_NE(board, 0u) << "the click's handler hid the score board of its own play";
    const std::vector<qulonglong> stacking = x11.Stacking();
    const auto boardAt = std::find(stacking.begin(), stacking.end(), board);
    const auto tableAt = std::find(stacking.begin(), stacking.end(), table);
    ASSERT_NE(boardAt, stacking.end());
    ASSERT_NE(tableAt, stacking.end());
    EXPECT_GT(boardAt, tableAt) << "the score board lies behind the table";
}

// A small screen (800x600): the score board that a hand's result shows leaves 继续 in reach.
class SmallScreenX11Test : public X11AppTest
{
protected:
    SmallScreenX11Test()
        : X11AppTest(QStringLiteral("small_screen_x11"), QStringLiteral("800x600x24"))
    {}
};

// The result shows the board, and a real click on 继续 sends the ready block at once, not the
// result's 15-second countdown.
TEST_F(SmallScreenX11Test, ContinueTakesAClickWhileTheScoreBoardShows)
{
    server.SetAcceptLogin(true);
    PlayerLine line;
    line.serverPort = server.Port();
    StartClient(line.Text(), x11.ClientEnvironment());
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 15000)) << Dump().toStdString();
    ASSERT_TRUE(server.Send(LocalPlayerBlock()));
    table = x11.WaitForSettledWindow(kTableCaption);
    ASSERT_NE(table, 0u);
    const std::pair<int, const char *> others[] = {
        {8, "c4cfb7e7"}, {1, "cef7b7e7"}, {2, "b1b1b7e7"}}; // "南风", "西风", "北风"
    for (const auto &[bit, nickname] : others)
        ASSERT_TRUE(server.Send(peers::PlayerInfo({.localBit = kLocalSeat,
                                                   .seatBit = bit,
                                                   .nicknameGbk = QByteArray::fromHex(nickname),
                                                   .avatar = "m1",
                                                   .coins = 1000,
                                                   .levelGbk = {},
                                                   .account = "other"})));
    for (const int bit : {kLocalSeat, 8, 1})
        ASSERT_TRUE(server.Send(peers::SeatResult({.seatBit = bit})));
    ASSERT_TRUE(server.Send(peers::SeatResult({.seatBit = 2, .won = true})));
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kContinueText), 5000)) << Dump().toStdString();
    ASSERT_TRUE(x11.WaitForWindow(QStringLiteral("战绩板"), true)) << Dump().toStdString();
    peers::RunEventsFor(500);
    x11.Screenshot(QStringLiteral("01_score_board"));
    ASSERT_TRUE(server.ReceivedWith(16).empty());

    // 继续 (60 x 30 at 718, 699 on the design's table) where the small table puts it.
    const QPoint continueButton(int(std::lround(718 * 0.78125 + 30 * 0.78125)),
                                int(std::lround(699 * 0.78125 + 15 * 0.78125)));
    const qint64 clickedAt = server.ElapsedMs();
    ASSERT_TRUE(x11.Click(OnTable(continueButton)));
    ASSERT_TRUE(server.WaitForInstruction(16, 5000)) << Dump().toStdString();
    const peers::ReceivedBlock ready = server.ReceivedWith(16).front();
    EXPECT_EQ(ready.bytes, peers::MakeBlock(16, {{6, kLocalSeat}, {15, 1}}));
    EXPECT_LT(ready.atMs - clickedAt, 5000) << "the click sent it, not the countdown";
    peers::RunEventsFor(300);
    x11.Screenshot(QStringLiteral("02_ready"));
}

} // namespace
} // namespace app_test
