// The game result on a real table window: the four seat blocks dispatched as the server sends
// them, the score board, hall of fame, labels and coins they fill, the score record they save,
// the next game's state, and the hold on departures they set.
#include "connection_test_support.h"

#include "game/connection/dispatcher.h"
#include "game/score/game_result.h"
#include "game/score/result_lines.h"
#include "platform/clock.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "rules/cards.h"
#include "scoped_data_home.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/dialogs/information_form.h"
#include "table/main_form.h"
#include "table/score/hero_form.h"
#include "table/score/score_form.h"
#include "table/score/score_record.h"
#include "table/sound/sound_files.h"
#include "table/table_state.h"
#include "wait.h"
#include "widget_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLatin1Char>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPoint>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

// Tests of seat-result handling on a live table window. Result turns a Seat description into an
// instruction block and Dispatch hands it to HandleInstruction; the tests check what only the
// fourth block of a collection fills: score board lists, hall-of-fame lists, coin and level
// labels, the saved score record and the reset for the next game. SetUp gives the four players
// names, coins of 1000, 100, 500 and 2000 and preset labels, and TearDown restores the globals the
// tests change. The departure tests feed raw bytes through ReceiveArrival and advance with Tick,
// some on a controlled tick source. PrintTo lets gtest print QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Writes v little-endian into the eight bytes from offset at; for example 600 (0x258) gives 0x58,
// 0x02, then six zero bytes.
void PutLe64(InstructionBlock &b, int at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// Packs the rank above bit 8 and the suit bit into the low byte, so Card(14, 4) is 0x0E04.
CardValue Card(int rank, int suitBit)
{
    return CardValue((std::uint32_t(rank) << 8) | std::uint32_t(suitBit));
}

// One seat's result block before encoding; the defaults describe a losing seat with bit 1, amount
// 0, unit 1, level 0, no cards and stake 100.
struct Seat
{
    // Seat bit 1, 2, 4 or 8, written to the seat byte.
    int bit = 1;
    bool won = false;
    std::uint64_t amount = 0; // subtotal and final score
    // Unit byte; the tests show 2 turns the money label from 金币 to 金条.
    int unit = 1;
    // Level byte; only 1 to 40 change the level label.
    int level = 0;
    std::vector<CardValue> cards{};
    int cardCount = -1; // the count byte, when it is not the number of cards
    // Room stake; the value on the block that completes the four becomes g_nStake.
    std::uint32_t stake = 100;
};

// Encodes a Seat at the fixed offsets the result handler reads; every byte not written here keeps
// the block's default.
InstructionBlock Result(const Seat &s)
{
    InstructionBlock b;
    b[kInstrByte] = InstrSeatResult;
    b[kResultSeatByte] = std::uint8_t(s.bit);
    // The stake goes big-endian into bytes 8 to 11, unlike the little-endian amounts: 300 (0x12C)
    // becomes 00 00 01 2C.
    for (int i = 0; i < 4; ++i)
        b[8 + i] = std::uint8_t(s.stake >> (8 * (3 - i)));
    b[kResultUnitByte] = std::uint8_t(s.unit);
    // A non-negative cardCount overrides the real number of cards, so a test can send a count byte
    // of 255 with only 30 cards behind it.
    b[kResultCardCountByte] = std::uint8_t(s.cardCount >= 0 ? s.cardCount : int(s.cards.size()));
    // At most 60 cards are written, four bytes each from kResultFirstCardByte.
    for (std::size_t i = 0; i < s.cards.size() && i < 60; ++i)
        WriteLE32(b, kResultFirstCardByte + 4 * int(i), s.cards[i]);
    b[kResultLevelByte] = std::uint8_t(s.level);
    b[kResultWonByte] = s.won ? 1 : 0;
    // The same amount goes to subtotal and final score; a test that needs them to differ
    // overwrites the final field afterwards, as the wealth-multiple test does.
    PutLe64(b, kResultSubtotalByte, s.amount);
    PutLe64(b, kResultFinalByte, s.amount);
    return b;
}

// Table fixture whose SetUp puts the window in a game in progress, so the tests can see which of
// these states a completed result clears.
class GameResult : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // The score record is written under this scoped data home, so the test stops here if it
        // could not be set up.
        ASSERT_TRUE(home_.isValid());
        g_Seats[0].SeatBit = 1; // seat bits 1, 2, 4, 8 are screen positions 0, 1, 2, 3
        // Logged in, in a game, table reset and ready button down: the four flags a completed
        // result is expected to clear or keep.
        g_bLoggedIn = true;
        g_bInGame = true;
        g_bTableReset = true;
        g_ButtonDown[2] = true;
        g_sWealthText = QStringLiteral("1");
        // Seat 1 starts with only 100 coins, so its loss of 250 in PlayOneHand shows coins stop at
        // 0.
        const double coins[] = {1000, 100, 500, 2000};
        for (std::size_t p = 0; p < 4; ++p) {
            g_PlayerInfo[p].Nickname = QStringLiteral("玩家%1号").arg(p);
            g_PlayerInfo[p].Coins = coins[p];
            g_PlayerInfo[p].Wins = 3;
            g_PlayerInfo[p].Losses = 2;
            g_SeatProfile[p] = {g_PlayerInfo[p].Nickname, QString::number(p)};
            // The labels are preset so a test can tell a rewritten label from one the result left
            // alone.
            Form().Cash[p]->setText(QStringLiteral("%1金币").arg(coins[p]));
            Form().Level[p]->setText(QStringLiteral("第一级"));
        }
    }
    void TearDown() override
    {
        // Tests install a tick lambda that captures a local counter; dropping it here keeps later
        // tests off a dangling reference.
        platform::SetTickSourceForTesting(nullptr);
        g_sWealthText.clear();
        // Bombs, the Vexar position and the button flags are globals shared with later tests, so
        // each is reset.
        g_Bombs = {};
        g_nVexarPos = 0;
        g_ButtonDown = {};
        TableTest::TearDown();
    }

    // Encodes and dispatches at once, the way the connection dispatcher calls HandleInstruction
    // for a seat-result block.
    void Dispatch(const Seat &s)
    {
        InstructionBlock b = Result(s);
        HandleInstruction(b);
    }

    // Seat 4 (position 2) wins 600; the others lose 100, 250 and 250.
    void PlayOneHand(std::uint32_t stake = 100)
    {
        Dispatch({.bit = 1, .amount = 100, .stake = 1});
        Dispatch({.bit = 2, .amount = 250, .unit = 2, .level = 7, .stake = 2});
        Dispatch({.bit = 4, .won = true, .amount = 600, .level = 40, .stake = 3});
        // The caller's stake goes on the fourth block because the completing block's stake is the
        // one shown as the room stake.
        Dispatch({.bit = 8, .amount = 250, .level = 41, .stake = stake});
    }

    ScoreForm &Score() { return *Form().Score; }
    HeroForm &Hero() { return *Form().Hero; }

    ScopedDataHome home_;
};

// --- Collecting the four blocks ---

TEST_F(GameResult, ThreeBlocksChangeNothingAndTheFourthFillsEverythingAtOnce)
{
    Dispatch({.bit = 1, .amount = 100, .stake = 1});
    Dispatch({.bit = 2, .amount = 250, .unit = 2, .level = 7, .stake = 2});
    Dispatch({.bit = 4, .won = true, .amount = 600, .level = 40, .stake = 3});
    // Three blocks are only counted: the board, hall of fame, coins, game number and record file
    // all stay as they were.
    EXPECT_EQ(ResultCount, 3);
    EXPECT_TRUE(g_bHoldLeave) << "departures wait for the result";
    EXPECT_TRUE(g_bInGame);
    for (std::size_t j = 0; j < 8; ++j)
        EXPECT_EQ(Score().State[j]->count(), 0) << j;
    EXPECT_EQ(Hero().Num->count(), 0);
    EXPECT_EQ(Form().Cash[1]->text(), QStringLiteral("100金币"));
    EXPECT_EQ(g_PlayerInfo[1].Coins, 100);
    EXPECT_EQ(g_juNum, 0);
    EXPECT_FALSE(QFile::exists(ScoreRecordPath()));

    // The fourth block, carrying stake 300, completes the collection and everything is filled in
    // this one call.
    Dispatch({.bit = 8, .amount = 250, .level = 41, .stake = 300});

    EXPECT_EQ(g_nStake, 300) << "the stake of the block that completes the four";
    EXPECT_EQ(Lines(Score().State[0]).mid(0, 3),
              (QStringList{QStringLiteral("初始：1000金币"), QString(),
                           QStringLiteral("房间底金：300金币")}));
    // State[4] to State[7] hold each position's total line; State[6] is the winner at position 2.
    EXPECT_EQ(Lines(Score().State[6]), QStringList{QStringLiteral("最终分：600金币")});
    EXPECT_EQ(Lines(Score().State[5]), QStringList{QStringLiteral("总分：- 250金币")});
    EXPECT_EQ(Lines(Score().State[4]), QStringList{QStringLiteral("总分：- 100金币")});

    // Coins never go below 0; the money label follows each seat's unit byte.
    EXPECT_EQ(g_PlayerInfo[0].Coins, 900);
    // 100 - 250 would be -150, so the coins stop at 0, and this seat's unit byte of 2 makes its
    // label read 0金条.
    EXPECT_EQ(g_PlayerInfo[1].Coins, 0);
    // 500 + 600 = 1100 for the winner, 1000 - 100 = 900 for position 0 and 2000 - 250 = 1750 for
    // position 3.
    EXPECT_EQ(g_PlayerInfo[2].Coins, 1100);
    EXPECT_EQ(g_PlayerInfo[3].Coins, 1750);
    EXPECT_EQ(Form().Cash[0]->text(), QStringLiteral("900金币"));
    EXPECT_EQ(Form().Cash[1]->text(), QStringLiteral("0金条"));
    EXPECT_EQ(Form().Cash[2]->text(), QStringLiteral("1100金币"));
    EXPECT_EQ(g_PlayerInfo[2].Wins, 4);
    EXPECT_EQ(g_PlayerInfo[2].Losses, 2);
    EXPECT_EQ(g_PlayerInfo[1].Losses, 3);
    // Levels 1..40 set the label; 0 and 41 leave it.
    EXPECT_EQ(Form().Level[0]->text(), QStringLiteral("第一级"));
    EXPECT_EQ(Form().Level[1]->text(), QStringLiteral("第七级"));
    EXPECT_EQ(Form().Level[2]->text(), QStringLiteral("第四十级"));
    EXPECT_EQ(Form().Level[3]->text(), QStringLiteral("第一级"));

    // The game number line is padded with trailing spaces to a fixed width.
    EXPECT_EQ(Lines(Hero().Num), QStringList{QStringLiteral("1           ")});
    EXPECT_EQ(Lines(Hero().Grade[0]), QStringList{QStringLiteral("-100")});
    EXPECT_EQ(Lines(Hero().Grade[2]), QStringList{QStringLiteral("600")});
    // sunScore holds each position's running total across all games in the hall of fame.
    EXPECT_EQ(Hero().sunScore[1]->text(), QStringLiteral("-250"));
    EXPECT_EQ(Hero().sunScore[2]->text(), QStringLiteral("600"));
    EXPECT_EQ(g_juNum, 1);

    EXPECT_TRUE(Score().isVisible());
    EXPECT_EQ(Score().ID[3]->text(), QStringLiteral("玩家3号"));

    // The next game.
    EXPECT_FALSE(g_bHoldLeave);
    EXPECT_FALSE(g_bInGame);
    EXPECT_FALSE(g_bTableReset);
    EXPECT_FALSE(g_ButtonDown[2]) << "the ready button may be pressed again";
    EXPECT_EQ(g_nPlayerCount, 0);
    ASSERT_EQ(Form().Sysmsg[0]->count(), 1);
    EXPECT_EQ(Form().Sysmsg[0]->item(0)->text(), QStringLiteral("请点击【继续】按钮继续游戏！"));
    ASSERT_EQ(Form().Sysmsg[1]->count(), 1);
    EXPECT_EQ(Form().Sysmsg[1]->item(0)->text(), QStringLiteral("游戏将在15秒内开始"));
    // The ready countdown starts at 15 seconds and the number label shows it at once.
    EXPECT_TRUE(g_TimerOn[kSlotReadyCountdown]);
    EXPECT_EQ(g_nCountdown, 15);
    EXPECT_EQ(Form().Number->text(), QStringLiteral("15"));
    EXPECT_TRUE(Form().trmForUc->isActive()) << "the clock animation is loaded";
    EXPECT_TRUE(trace_.Contains(QStringLiteral("sys150.wav")));
    // The record file exists only after the fourth block, as the check before it showed.
    EXPECT_TRUE(QFile::exists(ScoreRecordPath()));
}

// Even a first, lone block stops the play countdown and hides the clock frame and alarm.
TEST_F(GameResult, EveryBlockStopsThePlayCountdownAndHidesTheClock)
{
    g_TimerOn[kSlotPlayCountdown] = true;
    g_TimerTicks[kSlotPlayCountdown] = 7;
    g_bAlarmGif = true;
    Form().ucTimeFrame->show();
    Form().ucAlarm->show();
    Dispatch({.bit = 2});
    EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
    EXPECT_EQ(g_TimerTicks[kSlotPlayCountdown], 0);
    EXPECT_FALSE(g_bAlarmGif);
    EXPECT_TRUE(Form().ucTimeFrame->isHidden());
    EXPECT_TRUE(Form().ucAlarm->isHidden());
}

// A block after a completed four restarts the count at 1 and empties all eight board lists, while
// the hall of fame keeps the earlier game.
TEST_F(GameResult, AFifthBlockStartsANewCollectionAndEveryBlockClearsTheBoard)
{
    PlayOneHand();
    ASSERT_GT(Score().State[0]->count(), 0);
    Dispatch({.bit = 1, .amount = 5});
    EXPECT_EQ(ResultCount, 1);
    for (std::size_t j = 0; j < 8; ++j)
        EXPECT_EQ(Score().State[j]->count(), 0) << j;
    // The new collection has one block, so the game number stays at the first game.
    EXPECT_EQ(g_juNum, 1) << "the next result needs four blocks of its own";
    Dispatch({.bit = 2, .amount = 5});
    Dispatch({.bit = 4, .won = true, .amount = 15});
    Dispatch({.bit = 8, .amount = 5});
    EXPECT_EQ(g_juNum, 2);
    EXPECT_EQ(Lines(Hero().Grade[2]), (QStringList{QStringLiteral("600"), QStringLiteral("15")}));
    // Running totals add across games: 600 + 15 = 615 for position 2, and -100 - 5 = -105 for
    // position 0.
    EXPECT_EQ(Hero().sunScore[2]->text(), QStringLiteral("615"));
    EXPECT_EQ(Hero().sunScore[0]->text(), QStringLiteral("-105"));
}

// The local seat is sent a card, seat bit 2 gets 30 cards under a count byte of 255, and seat bit
// 4 gets four cards of which two have no face.
TEST_F(GameResult, TheOtherSeatsHandsAreRevealedFromAtMostSeventeenShowableCards)
{
    std::vector<CardValue> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(Card(3 + i % 13, 8));
    // CardValue(1) has rank 0 and CardValue(0xC801) has rank 200; neither is counted, which leaves
    // two of the four.
    const std::vector<CardValue> mixed = {Card(14, 4), CardValue(1) /* no face */, Card(5, 2),
                                          CardValue(0xC801) /* rank 200 */};
    Dispatch({.bit = 1, .cards = {Card(9, 1)}}); // the local hand is not touched
    Dispatch({.bit = 2, .cards = many, .cardCount = 255});
    Dispatch({.bit = 4, .won = true, .cards = mixed});
    // Seat 3 starts with nine cards; its block carries none, so its count must drop to 0.
    g_Seats[3].CardCount = 9;
    Dispatch({.bit = 8});

    EXPECT_EQ(g_Seats[0].CardCount, 0);
    // 30 cards under a count byte of 255 are cut to the cap of 17.
    EXPECT_EQ(g_Seats[1].CardCount, 17);
    EXPECT_EQ(g_Seats[2].CardCount, 2) << "cards without a face are left out";
    EXPECT_EQ(g_Seats[3].CardCount, 0);
    EXPECT_FALSE(Form().isMinimized()) << "no card closed the table";
    EXPECT_FALSE(Form().cardImage2[0]->isHidden());
    EXPECT_TRUE(Form().cardImage2[2]->isHidden());
}

// Each g_Bombs entry after the first is count * 256 + rank, and the leading 2 is the number of
// entries, matching the later screenshot test's {1, ...}.
TEST_F(GameResult, BombsAndTheVexarAreListedOnEveryBoard)
{
    g_Bombs = {2, 3 * 256 + 11, 4 * 256 + 14};
    g_nVexarPos = 2;
    PlayOneHand();
    for (std::size_t p = 0; p < 4; ++p) {
        const QStringList lines = Lines(Score().State[p]);
        EXPECT_EQ(lines.count(QStringLiteral("3张J炸  ×2")), 1) << p;
        EXPECT_EQ(lines.count(QStringLiteral("4张A炸  ×4")), 1) << p;
        // Every board lists both bombs, but the Vexar line appears only on the board of position
        // g_nVexarPos.
        EXPECT_EQ(lines.count(QStringLiteral("Vexar")), p == 2 ? 1 : 0) << p;
    }
}

// The winner's subtotal is 300 and its final field is overwritten with 600, so the board must show
// both with the multiple line between them.
TEST_F(GameResult, AWealthMultipleShowsTheSubtotalAndMultipliesTheTotal)
{
    isWealthMutiple = 2;
    g_sWealthText = QStringLiteral("2");
    Dispatch({.bit = 1, .amount = 100});
    Dispatch({.bit = 2, .amount = 100});
    InstructionBlock winner = Result({.bit = 4, .won = true, .amount = 300});
    PutLe64(winner, kResultFinalByte, 600);
    HandleInstruction(winner);
    Dispatch({.bit = 8, .amount = 100});
    // Lines from index 7 on are the closing part of the winner's board, from the first blank line
    // to the repeated total.
    const QStringList tail = Lines(Score().State[2]).mid(7);
    EXPECT_EQ(tail, (QStringList{QString(), QString(21, QLatin1Char('-')),
                                 QStringLiteral("小计： 300金币"), QStringLiteral("财富加倍 ×2"),
                                 QString(21, QLatin1Char('-')), QStringLiteral("总分：600金币"),
                                 QString(11, QLatin1Char('-')), QString(), QString(), QString(),
                                 QStringLiteral("总分：600金币")}));
    EXPECT_EQ(Lines(Score().State[6]), QStringList{QStringLiteral("最终分：600金币")});
}

// A spectator still gets the board and the system message but no ready countdown and no clock
// animation.
TEST_F(GameResult, ASpectatorSeesTheBoardButGetsNoReadyCountdown)
{
    g_bSpectator = true;
    PlayOneHand();
    EXPECT_TRUE(Score().isVisible());
    EXPECT_EQ(Form().Sysmsg[0]->count(), 1);
    EXPECT_FALSE(g_TimerOn[kSlotReadyCountdown]);
    EXPECT_FALSE(Form().trmForUc->isActive());
}

// With g_bHiddenAuto set the board is filled but not shown, and the countdown is one second
// instead of 15.
TEST_F(GameResult, AwayModeCountsOneSecondAndLeavesTheBoardHidden)
{
    g_bHiddenAuto = true;
    PlayOneHand();
    EXPECT_FALSE(Score().isVisible());
    EXPECT_EQ(Score().ID[0]->text(), QStringLiteral("玩家0号")) << "filled all the same";
    EXPECT_EQ(g_nCountdown, 1);
}

// A minimised table fills the lists and writes the record but leaves the names as they were and
// keeps the board hidden.
TEST_F(GameResult, AMinimisedTableFillsAndSavesTheBoardWithoutShowingIt)
{
    Form().showMinimized();
    ASSERT_TRUE(Form().isMinimized());
    PlayOneHand();
    EXPECT_FALSE(Score().isVisible());
    // The ID label keeps its built-in text, which differs from the 号-suffixed nickname the result
    // would set.
    EXPECT_EQ(Score().ID[0]->text(), QStringLiteral("玩家0")) << "names are not filled";
    EXPECT_GT(Score().State[0]->count(), 0);
    EXPECT_TRUE(QFile::exists(ScoreRecordPath()));
}

// --- The score record and the hall of fame ---

TEST_F(GameResult, EachGameIsSavedAndTheHallOfFameOpensAnyOfThem)
{
    // Two full games, so the record must hold two sections and the hall of fame two lines per
    // list.
    PlayOneHand(300);
    const QStringList game1 = Lines(Score().State[0]);
    Dispatch({.bit = 1, .won = true, .amount = 70, .stake = 9});
    Dispatch({.bit = 2, .amount = 10, .stake = 9});
    Dispatch({.bit = 4, .amount = 20, .stake = 9});
    Dispatch({.bit = 8, .amount = 40, .stake = 9});
    ASSERT_EQ(Hero().Num->count(), 2);

    QFile file(ScoreRecordPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The record file uses CRLF line ends and starts each game with a bracketed juNum header.
    EXPECT_TRUE(bytes.startsWith("[juNum:1]\r\nname( 0 )=")) << bytes.left(80).constData();
    EXPECT_TRUE(bytes.contains("\r\n[juNum:2]\r\n"));
    EXPECT_TRUE(bytes.contains("count( 6 )=1\r\ncount( 6 )( 0 )="));

    // A double click on the first line of a Grade list opens game 1; empty lines come back as
    // one blank.
    QListWidget *grade = Hero().Grade[1];
    // The list must be shown and laid out before visualItemRect returns a real rectangle to click
    // on.
    Hero().show();
    grade->doItemsLayout();
    const QRect first = grade->visualItemRect(grade->item(0));
    // A double click: the first click selects the line.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(Hero().Num->currentRow(), 0) << "the lists follow the click";
    // Reloading game 1 from the record brings each empty line back as a single space, so the
    // expected list is adjusted the same way.
    QStringList expected = game1;
    for (QString &line : expected)
        if (line.isEmpty())
            line = QStringLiteral(" ");
    EXPECT_EQ(Lines(Score().State[0]), expected);
    EXPECT_TRUE(Lines(Score().State[0]).contains(QStringLiteral("房间底金：300金币")));
    EXPECT_TRUE(Score().isVisible());
}

// --- Departures held behind the result ---

TEST_F(GameResult, ADepartureAfterAnIncompleteResultIsDispatchedAtTheNextDeal)
{
    Dispatch({.bit = 1});
    Dispatch({.bit = 2});
    ASSERT_TRUE(g_bHoldLeave);
    ReceiveArrival(Bytes(TaggedBlock(InstrPlayerLeft, 21)));
    Tick(3);
    EXPECT_EQ(g_nHeldLeave, 1) << "held behind the result";
    // A deal for another seat is no deal of this client's: the collection and the hold stay.
    InstructionBlock otherSeat = TaggedBlock(InstrDeal, 1);
    otherSeat[kSeatByte] = 2;
    ReceiveArrival(Bytes(otherSeat));
    Tick(3);
    EXPECT_EQ(ResultCount, 2);
    EXPECT_TRUE(g_bHoldLeave);
    EXPECT_EQ(g_nHeldLeave, 1);
    // The other-seat deal itself was dispatched, which moved the kept tag to its tag of 1.
    EXPECT_EQ(g_ReconnectTag[0], 1) << "the deal was dispatched";
    InstructionBlock deal = TaggedBlock(InstrDeal, 2);
    deal[kSeatByte] = 1;
    ReceiveArrival(Bytes(deal));
    Tick(3);
    // A deal for the local seat ends the unfinished collection and lifts the hold; the held
    // departure follows on the next ticks.
    EXPECT_EQ(ResultCount, 0) << "a deal starts a new hand's collection";
    EXPECT_FALSE(g_bHoldLeave);
    Tick(3);
    EXPECT_EQ(g_nHeldLeave, 0) << "the departure was dispatched";
    EXPECT_EQ(g_ReconnectTag[0], 2) << "the kept tag stays the last received block's";
}

// Three blocks and no fourth: the collection is given up only once kResultStallMs has fully passed
// on the controlled clock.
TEST_F(GameResult, ADepartureAfterAnIncompleteResultIsDispatchedWhenNoMoreResultComes)
{
    std::uint32_t now = 1000;
    platform::SetTickSourceForTesting([&now] { return now; });
    Dispatch({.bit = 1});
    Dispatch({.bit = 2});
    Dispatch({.bit = 4});
    ReceiveArrival(Bytes(TaggedBlock(InstrPlayerLeft, 21)));
    Tick(3);
    ASSERT_EQ(g_nHeldLeave, 1);
    // One millisecond short of the stall time the departure is still held and the three blocks are
    // kept.
    now += kResultStallMs - 1;
    Tick(4);
    EXPECT_EQ(g_nHeldLeave, 1) << "a result may still be completing";
    EXPECT_EQ(ResultCount, 3);
    // At exactly the stall time the collection is dropped, the departure is dispatched with its
    // tag 21, and the trace records it.
    now += 1;
    Tick(4);
    EXPECT_EQ(g_nHeldLeave, 0);
    EXPECT_EQ(g_ReconnectTag[0], 21);
    EXPECT_EQ(ResultCount, 0);
    EXPECT_TRUE(trace_.Contains(QStringLiteral("incomplete result")));
    // A block coming late starts a collection of its own instead of completing the old one.
    Dispatch({.bit = 8});
    // The late block starts its own collection of one, so no game number is counted.
    EXPECT_EQ(g_juNum, 0);
}

// 1000 ms pass connected, then 60 seconds with g_bLoggedIn false, which must not count toward the
// stall.
TEST_F(GameResult, TimeWithTheLinkDownDoesNotCountTowardsGivingUpTheResult)
{
    std::uint32_t now = 1000;
    platform::SetTickSourceForTesting([&now] { return now; });
    Dispatch({.bit = 1});
    Dispatch({.bit = 2});
    Dispatch({.bit = 4});
    now += 1000;
    Tick();
    // The link drops; the reconnection takes a minute.
    g_bLoggedIn = false;
    for (int k = 0; k < 60; ++k) {
        now += 1000;
        Tick();
    }
    EXPECT_EQ(ResultCount, 3) << "the result waits for the link";
    EXPECT_TRUE(g_bHoldLeave);
    g_bLoggedIn = true;
    // 1000 ms before the drop plus kResultStallMs - 1001 after it makes one millisecond short of
    // the stall, so the three blocks survive.
    now += kResultStallMs - 1000 - 1;
    Tick();
    EXPECT_EQ(ResultCount, 3) << "the time before the drop and after it add up";
    Dispatch({.bit = 8, .won = true});
    EXPECT_EQ(g_juNum, 1) << "the late block completes the hand's board";
    // The late fourth block won with amount 0, so position 3's first grade line reads 0.
    EXPECT_EQ(Lines(Form().Hero->Grade[3]), QStringList{QStringLiteral("0")});

    // Connected throughout, the same wait gives the next collection up.
    Dispatch({.bit = 1});
    now += 1000;
    Tick();
    now += kResultStallMs - 1000;
    Tick();
    EXPECT_EQ(ResultCount, 0);
    EXPECT_FALSE(g_bHoldLeave);
}

// The departure arrives between result blocks in one burst, followed by the last two blocks.
TEST_F(GameResult, ADepartureBetweenResultBlocksWaitsUntilTheResultIsShown)
{
    Dispatch({.bit = 1});
    Dispatch({.bit = 2});
    ReceiveArrival(Bytes(TaggedBlock(InstrPlayerLeft, 21)) + Bytes(Result({.bit = 4})) +
                   Bytes(Result({.bit = 8, .won = true})));
    Tick(2); // one block every tick once the first has come
    EXPECT_EQ(g_nHeldLeave, 1);
    Tick();
    // The third block is in and the departure is still held.
    EXPECT_EQ(ResultCount, 3);
    EXPECT_EQ(g_nHeldLeave, 1);
    Tick();
    // The fourth block completes the result before the departure is dispatched on the following
    // tick.
    EXPECT_EQ(g_juNum, 1);
    Tick();
    EXPECT_EQ(g_nHeldLeave, 0) << "dispatched after the result";
    // The expected tag is read from the same encoded block, so it matches the last block received.
    EXPECT_EQ(g_ReconnectTag[0], Result({.bit = 8, .won = true})[kReconnectTagByte])
        << "the kept tag stays the last received block's";
}

// --- The windows ---

// Fills the hall of fame with n games as the result does, one line per game in every list.
void FillHallOfFame(HeroForm &hero, int n)
{
    // Each game adds one line to Num and one to each Grade list, with grade values 0, 10, 20 and
    // so on.
    for (int k = 0; k < n; ++k) {
        hero.Num->addItem(QString::number(k + 1));
        for (QListWidget *grade : hero.Grade)
            grade->addItem(QString::number(k * 10));
    }
}

TEST_F(GameResult, AClickOnAGradeLineSelectsAndScrollsTheSameLineInEveryList)
{
    FillHallOfFame(Hero(), 40);
    Hero().show();
    QListWidget *clicked = Hero().Grade[2];
    // Scrolling the clicked list so row 25 is at the top gives a scroll value the others must
    // copy.
    clicked->scrollToItem(clicked->item(25), QAbstractItemView::PositionAtTop);
    clicked->doItemsLayout();
    QTest::mouseClick(clicked->viewport(), Qt::LeftButton, {},
                      clicked->visualItemRect(clicked->item(27)).center());
    ASSERT_EQ(clicked->currentRow(), 27);
    const int top = clicked->verticalScrollBar()->value();
    EXPECT_EQ(top, 25);
    // Every other list must select row 27 and share the clicked list's scroll value.
    for (QListWidget *list : {Hero().Num, Hero().Grade[0], Hero().Grade[1], Hero().Grade[3]}) {
        EXPECT_EQ(list->currentRow(), 27) << list->objectName().toStdString();
        EXPECT_TRUE(list->item(27)->isSelected());
        EXPECT_EQ(list->verticalScrollBar()->value(), top) << list->objectName().toStdString();
    }

    // Setting the current row of Num moves all four Grade lists to the same row.
    Hero().Num->setCurrentRow(3);
    for (QListWidget *grade : Hero().Grade)
        EXPECT_EQ(grade->currentRow(), 3) << "the game list leads the four";
}

// With no current row a double click on Num shows the board again with the lines it already had.
TEST_F(GameResult, ADoubleClickWithNoLineSelectedShowsTheBoardUnchanged)
{
    PlayOneHand();
    Score().hide();
    const QStringList before = Lines(Score().State[2]);
    Hero().show();
    Hero().Num->setCurrentRow(-1);
    // The point is in Num's viewport; the test only needs a double click while no row is current.
    QTest::mouseDClick(Hero().Num->viewport(), Qt::LeftButton, {}, QPoint(5, 150));
    EXPECT_TRUE(Score().isVisible());
    EXPECT_EQ(Lines(Score().State[2]), before);
}

// Sends a synthetic mouse event straight to the widget; the held buttons are empty on release and
// the pressed button otherwise.
void SendMouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    // The global position is mapped from the widget point so the press, move and release report
    // matching global offsets.
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(GameResult, TheScoreBoardIsDraggedByItsBackgroundWithTheLeftButtonOnly)
{
    Score().move(100, 100);
    Score().show();
    const QPoint start = Score().pos();
    // A right-button drag of (50, 30) must leave the board where it was.
    SendMouse(&Score(), QEvent::MouseButtonPress, Qt::RightButton, {5, 5});
    SendMouse(&Score(), QEvent::MouseMove, Qt::RightButton, {55, 35});
    SendMouse(&Score(), QEvent::MouseButtonRelease, Qt::RightButton, {55, 35});
    EXPECT_EQ(Score().pos(), start);

    // The same drag with the left button moves the board by exactly the mouse offset.
    SendMouse(&Score(), QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
    SendMouse(&Score(), QEvent::MouseMove, Qt::LeftButton, {55, 35});
    SendMouse(&Score(), QEvent::MouseButtonRelease, Qt::LeftButton, {55, 35});
    EXPECT_EQ(Score().pos(), start + QPoint(50, 30));

    // Closed and shown again, it stays where it was left.
    Score().Image1[0]->Click();
    EXPECT_FALSE(Score().isVisible());
    Score().show();
    EXPECT_EQ(Score().pos(), start + QPoint(50, 30));
}

TEST_F(GameResult, ThePlayerCardShowsTheRecordAsPlainText)
{
    PlayerInfo info;
    // A nickname with markup must appear literally, which the PlainText format on each value label
    // ensures.
    info.Nickname = QStringLiteral("<b>粗体</b>");
    // Sex 0 shows as 女 and 1 as 男.
    info.Sex = 0;
    info.Place = QStringLiteral("北京");
    info.Points = 1234;
    info.Credit = 99;
    info.Logins = 7;
    info.DropOuts = 1;
    info.Wins = 30;
    info.Losses = 12;
    InformationForm &card = *Form().Information;
    card.ShowPlayer(info);
    QStringList values;
    for (const QLabel *value : card.Inf) {
        values << value->text();
        EXPECT_EQ(value->textFormat(), Qt::PlainText);
        EXPECT_EQ(value->font().pointSize(), 12);
    }
    EXPECT_EQ(values, (QStringList{QStringLiteral("<b>粗体</b>"), QStringLiteral("女"),
                                   QStringLiteral("北京"), QStringLiteral("1234"),
                                   QStringLiteral("99"), QStringLiteral("7"), QStringLiteral("1"),
                                   QStringLiteral("30"), QStringLiteral("12")}));
    EXPECT_EQ(card.Label[1]->text(), QStringLiteral("性    别"));
    info.Sex = 1;
    card.ShowPlayer(info);
    EXPECT_EQ(card.Inf[1]->text(), QStringLiteral("男"));
    // The name label is at least as wide as its size hint, so the whole name fits.
    EXPECT_GE(card.Inf[0]->width(), card.Inf[0]->sizeHint().width()) << "sized to its text";
}

// The board of a hand with a bomb, the Vexar and a wealth multiple, on the design's table and
// scaled for the small one: every line is shown whole across its list and every list's lines
// are all in view. The small board is kept in the build folder to be looked at.
TEST_F(GameResult, EveryLineOfTheScoreBoardIsShownWholeAtBothScales)
{
    // Puts the scale back to 1 when the test ends, including on a failed ASSERT.
    struct ScaleGuard
    {
        ~ScaleGuard() { g_sngScaleX = g_sngScaleY = 1.0f; }
    } guard;
    isWealthMutiple = 2;
    g_sWealthText = QStringLiteral("2");
    g_Bombs = {2, 4 * 256 + 14, 3 * 256 + 11};
    g_nVexarPos = 2;
    for (const float scale : {1.0f, 0.78125f}) {
        SCOPED_TRACE(scale);
        g_sngScaleX = g_sngScaleY = scale;
        // Unloading the score form before each scale makes it be built again at the new scale
        // factors.
        Form().Score.Unload();
        peers::RunEventsFor(0);
        // Stake 300, the wealth multiple, two bombs and the Vexar give position 2 its longest
        // board.
        PlayOneHand(300);
        ASSERT_TRUE(Score().isVisible());
        QApplication::processEvents();
        for (QListWidget *list : Score().State) {
            SCOPED_TRACE(list->objectName().toStdString());
            ASSERT_GT(list->count(), 0);
            const QFontMetrics metrics(list->font());
            for (int k = 0; k < list->count(); ++k) {
                const QListWidgetItem *line = list->item(k);
                const QRect at = list->visualItemRect(line);
                // A line fits when its text width is no more than the viewport width less the
                // item's left margin on both sides.
                EXPECT_LE(metrics.horizontalAdvance(line->text()),
                          list->viewport()->width() - 2 * at.left())
                    << line->text().toStdString();
                // Every line's bottom must be inside the viewport, so no list needs scrolling.
                EXPECT_LE(at.bottom(), list->viewport()->height()) << line->text().toStdString();
            }
        }
        // Only the small scale's board is saved to the screenshot folder.
        if (scale < 1.0f) {
            const QString dir = QStringLiteral(MORVASK_SCREENSHOT_DIR);
            ASSERT_TRUE(QDir().mkpath(dir));
            EXPECT_TRUE(Score().grab().save(dir + QStringLiteral("/score_board_800x600.png")));
        }
    }
}

// The pictures are kept in the build folder to be looked at.
TEST_F(GameResult, ScreenshotsOfTheScoreBoardAndHallOfFameAfterAResult)
{
    isWealthMutiple = 2;
    g_sWealthText = QStringLiteral("2");
    g_Bombs = {1, 4 * 256 + 14};
    g_nVexarPos = 2;
    // The names and avatars of the hall of fame come with the player information.
    for (std::size_t p = 0; p < 4; ++p) {
        Hero().ID[p]->setText(g_PlayerInfo[p].Nickname);
        // The hall of fame names and avatars are set here by hand because the result does not fill
        // them.
        LoadGifResource(g_AvatarRes[p].toInt(), QStringLiteral("GIF"), Hero().Tou[p]);
    }
    // Two games give the hall of fame two lines per list in the picture.
    PlayOneHand(300);
    PlayOneHand(300);
    ASSERT_TRUE(Score().isVisible());
    Hero().show();
    const QString dir = QStringLiteral(MORVASK_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QImage board = Score().grab().toImage();
    const QImage fame = Hero().grab().toImage();
    EXPECT_TRUE(board.save(dir + QStringLiteral("/score_board.png")));
    EXPECT_TRUE(fame.save(dir + QStringLiteral("/hall_of_fame.png")));
    // Each list shows its lines: the list's area is not one plain colour.
    for (QListWidget *list : {Score().State[2], Score().State[6], Hero().Grade[2]}) {
        const QImage shot = list->grab().toImage();
        // The pixel at (4, 4) is the reference colour; any other pixel that differs shows the list
        // drew its text.
        const QRgb first = shot.pixel(4, 4);
        bool drawn = false;
        for (int y = 0; y < shot.height() && !drawn; ++y)
            for (int x = 0; x < shot.width() && !drawn; ++x)
                drawn = shot.pixel(x, y) != first;
        EXPECT_TRUE(drawn) << list->objectName().toStdString();
    }
}

} // namespace
