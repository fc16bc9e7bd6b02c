// Claiming on a real, laid-out table window: the claim turns with their clock, bubbles and
// buttons, the answers the client queues (byte for byte) from the buttons and the countdown,
// the end of the claiming with the Vexar, the indicator card and the bottom cards, blocks whose
// bytes do not fit, and the table left while the animations wait.
#include "connection_test_support.h"
#include "laid_out_table.h"

#include "blocks.h"
#include "game/connection/dispatcher.h"
#include "game/connection/leave_table.h"
#include "game/input/window_signal_connections.h"
#include "platform/clock.h"
#include "protocol/instruction_block.h"
#include "protocol/timer_slots.h"
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_loader.h"
#include "table/display/label_updates.h"
#include "table/layout/layout_play_area.h"
#include "table/layout/layout_player_panels.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "widget_input.h"

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using table_test::Card;

// The local seat is seat bit 4; seen from it, the seat bits at screen positions 0..3.
constexpr int kLocalSeat = 4;
constexpr std::array<int, 4> kSeatAt{4, 8, 1, 2};

std::uint32_t Le(CardValue v)
{
    return std::uint32_t(v);
}

// Twelve cards, two of them sevens that the server marked as wild.
const std::vector<CardValue> kDealt{
    Card(5, 8, false, 1), Card(7, 2, true, 2),    Card(15, 4, false, 3),  Card(13, 1, false, 4),
    Card(5, 4, false, 5), Card(16, 1, false, 6),  Card(10, 8, false, 7),  Card(10, 2, false, 8),
    Card(3, 1, false, 9), Card(12, 4, false, 10), Card(14, 8, false, 11), Card(7, 8, true, 12)};
// The five bottom cards: a wild seven, a low three, a pair of nines and a jack.
const std::vector<CardValue> kBottom{Card(7, 4, true, 40), Card(3, 8, false, 41),
                                     Card(9, 2, false, 42), Card(9, 4, false, 43),
                                     Card(11, 1, false, 44)};

InstructionBlock Block(const QByteArray &bytes)
{
    return FromBytes(bytes);
}

InstructionBlock VexarBlock(int seat, const std::vector<CardValue> &bottom = kBottom, int suit = 4,
                            int rank = 7)
{
    QByteArray b = peers::VexarReport(seat, suit, rank);
    for (std::size_t i = 0; i < bottom.size(); ++i)
        peers::PutLe32(b, 16 + 4 * int(i), Le(bottom[i]));
    return Block(b);
}

InstructionBlock ClaimAnswer(int answer)
{
    InstructionBlock b;
    b[kInstrByte] = 2;
    b[kSeatByte] = kLocalSeat;
    b[11] = std::uint8_t(answer);
    return b;
}

QColor DigitsColour(const MainForm &f)
{
    return f.Number->palette().color(QPalette::WindowText);
}

class Claiming : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        MainForm &f = Form();
        f.SizeForScreen({1024, 768});
        LayoutPlayerPanels();
        f.show();
        LayoutPlayArea();
        ConnectWindowSignals(f);
        // Every wait of the animations ends at its first look at the driven clock; a test may
        // run something inside the wait at a given look.
        platform::SetTickSourceForTesting([this] { return Read(); });
        NewHand();
    }

    void TearDown() override
    {
        platform::SetTickSourceForTesting(nullptr);
        g_bWildActive = false;
        g_nWildRank = 0;
        g_nVexarPos = 0;
        TableTest::TearDown();
    }

    // The table as the deal leaves it: twelve cards in the local hand, twelve counted for each
    // other seat with its face-down fan, the bottom cards on the table; the game runs.
    void NewHand()
    {
        MainForm &f = Form();
        f.showNormal();
        g_bLoggedIn = true;
        g_Seats[0].SeatBit = kLocalSeat;
        for (int p = 1; p <= 3; ++p) {
            g_Seats[std::size_t(p)].SeatBit = std::uint8_t(kSeatAt[std::size_t(p)]);
            g_Seats[std::size_t(p)].Name = QStringLiteral("seat%1").arg(p);
        }
        g_bWildActive = false;
        g_nWildRank = 0;
        g_bBidding = false;
        g_bMustAct = false;
        ResetTable();
        table_test::DealLocalHand(f, kDealt);
        for (int p = 1; p <= 3; ++p) {
            SeatRecord &seat = g_Seats[std::size_t(p)];
            seat.CardCount = 12;
            for (int i = 0; i < 12; ++i)
                seat.Cards[std::size_t(i)].PicIndex = i;
            LoadGifResource(268 + p, QStringLiteral("GIF"), f.shanImage[std::size_t(p - 1)]);
            f.shanImage[std::size_t(p - 1)]->show();
        }
        f.imgDiPai->move(f.imgFaPai->pos());
        LoadGifResource(400, QStringLiteral("GIF"), f.imgDiPai);
        f.imgDiPai->show();
        f.imgDiPai->raise();
        g_bInGame = true;
        g_bNewGamePending = true;
        TakeQueuedBlocks();
        trace_ = TraceLog();
    }

    std::uint32_t Read()
    {
        now_ += 1000;
        ++reads_;
        if (inject_ && reads_ == injectAt_) {
            const std::function<void()> action = std::move(inject_);
            inject_ = nullptr;
            action();
        }
        return now_;
    }

    // Runs action at the n-th look at the clock from now on.
    void InjectAt(int n, std::function<void()> action)
    {
        reads_ = 0;
        injectAt_ = n;
        inject_ = std::move(action);
    }

    int Dropped(int instruction) const
    {
        int n = 0;
        for (const TraceEvent &e : trace_.Events(QStringLiteral("dropped")))
            if (e.size() > 2 && e[2] == QString::number(instruction))
                ++n;
        return n;
    }

    // The picture ids the trace shows loaded into a control.
    std::vector<int> PicturesOf(const QString &control) const
    {
        std::vector<int> ids;
        for (const TraceEvent &e : trace_.Events(QStringLiteral("picture"), control))
            if (e.size() > 2)
                ids.push_back(e[2].toInt());
        return ids;
    }

    std::vector<int> RaisedSlots()
    {
        std::vector<int> raised;
        for (int j = 0; j < g_Seats[0].CardCount; ++j)
            if (Form().CardPicture(0, g_Seats[0].Cards[std::size_t(j)].PicIndex)->y() < g_nHandTop)
                raised.push_back(j);
        return raised;
    }

    std::uint32_t now_ = 0;
    int reads_ = 0;
    int injectAt_ = 0;
    std::function<void()> inject_;
};

// --- The blocks ---

TEST_F(Claiming, BlocksWhoseBytesDoNotFitAreIgnoredAndTraced)
{
    CardValue tooHighId = Card(9, 8, false, 0);
    tooHighId = CardValue(std::uint32_t(tooHighId) | 0x80000000u);
    const struct
    {
        const char *what;
        InstructionBlock block;
        bool fits;
    } cases[] = {
        {"turn of seat 8", Block(peers::BidTurn(8)), true},
        {"turn, high bits ignored", Block(peers::BidTurn(0x18)), true},
        {"turn of no seat", Block(peers::BidTurn(0)), false},
        {"turn of two seats", Block(peers::BidTurn(3)), false},
        {"turn of 16", Block(peers::BidTurn(16)), false},
        {"turn of 0x30", Block(peers::BidTurn(0x30)), false},
        {"nobody claimed", Block(peers::VexarReport(16, 0, 0)), true},
        {"other Vexar", VexarBlock(8, {}), true},
        {"other Vexar, bottom not read", VexarBlock(1, {CardValue(-1)}), true},
        {"local Vexar", VexarBlock(kLocalSeat), true},
        {"local Vexar with a joker",
         VexarBlock(kLocalSeat,
                    {Card(16, 8, false, 53), kBottom[1], kBottom[2], kBottom[3], kBottom[4]}),
         true},
        {"Vexar of no seat", VexarBlock(0), false},
        {"Vexar of two seats", VexarBlock(5), false},
        {"indicator without a suit", VexarBlock(8, {}, 0, 7), false},
        {"indicator of two suits", VexarBlock(8, {}, 3, 7), false},
        {"indicator suit 16", VexarBlock(8, {}, 16, 7), false},
        {"indicator rank 2", VexarBlock(8, {}, 4, 2), false},
        {"indicator joker", VexarBlock(8, {}, 1, 16), false},
        {"indicator rank 255", VexarBlock(8, {}, 4, 255), false},
        {"bottom card id 128",
         VexarBlock(kLocalSeat, {kBottom[0], kBottom[1], tooHighId, kBottom[3], kBottom[4]}),
         false},
        {"bottom card rank 17",
         VexarBlock(kLocalSeat, {kBottom[0], Card(17, 1), kBottom[2], kBottom[3], kBottom[4]}),
         false},
        {"bottom card rank 2",
         VexarBlock(kLocalSeat, {kBottom[0], kBottom[1], kBottom[2], Card(2, 4), kBottom[4]}),
         false},
        {"bottom card of two suits",
         VexarBlock(kLocalSeat, {Card(9, 12), kBottom[1], kBottom[2], kBottom[3], kBottom[4]}),
         false},
        {"four bottom cards",
         VexarBlock(kLocalSeat, {kBottom[0], kBottom[1], kBottom[2], kBottom[3]}), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        NewHand();
        g_nBidTurns = 0;
        const int instr = c.block[kInstrByte];
        InstructionBlock msg = c.block;
        HandleInstruction(msg);
        EXPECT_EQ(Dropped(instr), c.fits ? 0 : 1);
        if (instr == InstrBidTurn) {
            EXPECT_EQ(g_bBidding, c.fits);
            EXPECT_EQ(g_nBidTurns, c.fits ? 1 : 0);
        } else if (!c.fits) {
            EXPECT_FALSE(g_bWildActive);
            EXPECT_FALSE(Form().imgDizhu->isVisible());
            EXPECT_FALSE(Form().imgQuonPi->isVisible());
            for (const SeatRecord &seat : g_Seats)
                EXPECT_EQ(seat.CardCount, 12);
        }
    }
}

// --- Claim turns ---

TEST_F(Claiming, AClaimTurnStartsTheCountdownWithTheClockAtThatSeat)
{
    // The clock is 62 x 58 at this scale; the seconds stand 26, 26 into it.
    const struct
    {
        int p;
        QPoint clock;
    } cases[] = {{0, {825, 525}}, {1, {12, 210}}, {2, {600, 100}}, {3, {950, 210}}};
    for (const bool away : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(c.p) + (away ? " away" : ""));
            NewHand();
            g_bHiddenAuto = away;
            g_TimerOn[kSlotReadyCountdown] = true;
            g_TimerTicks[kSlotReadyCountdown] = 9;
            g_nBidTick = 13;
            for (ImageControl *bubble : Form().Speak)
                bubble->show();
            SetLabelColour(Form().Number, QColor(Qt::black));
            InstructionBlock msg = Block(peers::BidTurn(kSeatAt[std::size_t(c.p)]));
            HandleInstruction(msg);

            const MainForm &f = Form();
            EXPECT_FALSE(g_TimerOn[kSlotReadyCountdown]);
            EXPECT_EQ(g_TimerTicks[kSlotReadyCountdown], 0);
            EXPECT_TRUE(g_bBidding);
            EXPECT_EQ(g_nBidTick, 0);
            EXPECT_EQ(g_nCountdown, away ? 1 : 15);
            EXPECT_EQ(f.ucTimeFrame->pos(), c.clock);
            EXPECT_EQ(f.Number->pos(), c.clock + QPoint(26, 26));
            EXPECT_EQ(f.Number->text(), away ? QStringLiteral("1") : QStringLiteral("15"));
            EXPECT_TRUE(f.Number->isVisible());
            EXPECT_TRUE(f.trmForUc->isActive()) << "the clock animation is loaded next";
            for (int q = 1; q <= 3; ++q)
                EXPECT_FALSE(f.Speak[std::size_t(q)]->isVisible()) << "first turn: no bubble";
            EXPECT_EQ(g_bMustAct, c.p == 0);
            for (ImageControl *button : f.btnJiaofen) {
                EXPECT_EQ(button->isVisible(), c.p == 0);
                EXPECT_EQ(button->isEnabled(), c.p == 0);
            }
            EXPECT_EQ(DigitsColour(f), c.p == 0 ? QColor(0, 255, 0) : QColor(Qt::black));
            f.trmForUc->stop();
        }
    }
}

TEST_F(Claiming, FromTheSecondTurnTheSeatThatDeclinedShowsItsPassBubble)
{
    // The turn moves from position (p + 1) mod 4 to p; the local seat shows no bubble.
    const struct
    {
        int p;
        int bubbleAt; // 0: none
        int picture;
    } turns[] = {{3, 0, 0}, {2, 3, 238}, {1, 2, 235}, {0, 1, 232}, {3, 0, 0}};
    g_nBidTurns = 0;
    for (const auto &t : turns) {
        SCOPED_TRACE(t.p);
        trace_ = TraceLog();
        InstructionBlock msg = Block(peers::BidTurn(kSeatAt[std::size_t(t.p)]));
        HandleInstruction(msg);
        for (int q = 1; q <= 3; ++q)
            EXPECT_EQ(Form().Speak[std::size_t(q)]->isVisible(), q == t.bubbleAt) << q;
        if (t.bubbleAt != 0) {
            EXPECT_EQ(PicturesOf(QStringLiteral("Speak(%1)").arg(t.bubbleAt)),
                      std::vector<int>{t.picture});
            // Shown whole, at its picture's size.
            EXPECT_EQ(Form().Speak[std::size_t(t.bubbleAt)]->size(), QSize(131, 102));
        }
    }
    EXPECT_EQ(g_nBidTurns, 5);

    // The count is a byte's: it stops at 255 and the turns still show their bubbles.
    g_nBidTurns = 255;
    InstructionBlock msg = Block(peers::BidTurn(kSeatAt[2]));
    HandleInstruction(msg);
    EXPECT_EQ(g_nBidTurns, 255);
    EXPECT_TRUE(Form().Speak[3]->isVisible());
    Form().trmForUc->stop();
}

// --- The answers ---

TEST_F(Claiming, TheClaimButtonsAnswerByteForByteOnlyOnTheLocalTurn)
{
    MainForm &f = Form();
    for (const auto &[button, answer] : {std::pair{0, 2}, std::pair{1, 1}}) {
        SCOPED_TRACE(button);
        InstructionBlock turn = Block(peers::BidTurn(kLocalSeat));
        HandleInstruction(turn);
        Click(f.btnJiaofen[std::size_t(button)]);
        EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{ClaimAnswer(answer)});
        EXPECT_FALSE(g_bBidding);
        EXPECT_FALSE(f.Number->isVisible());
        EXPECT_FALSE(f.ucTimeFrame->isVisible());
        for (ImageControl *b : f.btnJiaofen) {
            EXPECT_FALSE(b->isVisible());
            EXPECT_FALSE(b->isEnabled());
        }
        // A second press of the same answer sends nothing.
        btnJiaofen_Click(button);
        EXPECT_TRUE(TakeQueuedBlocks().empty());
    }

    // The turn goes to another seat while the buttons are offered: they go, and nothing
    // leaves even when the button's procedure runs.
    InstructionBlock mine = Block(peers::BidTurn(kLocalSeat));
    HandleInstruction(mine);
    InstructionBlock theirs = Block(peers::BidTurn(kSeatAt[3]));
    HandleInstruction(theirs);
    for (ImageControl *b : f.btnJiaofen) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(b->isEnabled());
    }
    btnJiaofen_Click(0);
    btnJiaofen_Click(1);
    EXPECT_TRUE(TakeQueuedBlocks().empty());

    // With the link down nothing is answered, and the buttons stay for later.
    HandleInstruction(mine);
    g_bLoggedIn = false;
    Click(f.btnJiaofen[0]);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_TRUE(f.btnJiaofen[0]->isVisible());
    g_bLoggedIn = true;

    // The claiming ends while the local turn is open: the buttons go with it.
    InstructionBlock vexar = VexarBlock(kSeatAt[1], {});
    HandleInstruction(vexar);
    for (ImageControl *b : f.btnJiaofen) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(b->isEnabled());
    }
    btnJiaofen_Click(0);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    f.trmForUc->stop();
}

TEST_F(Claiming, AResultEndsAnOpenClaimTurnSoNothingIsAnsweredAfterIt)
{
    MainForm &f = Form();
    InstructionBlock turn = Block(peers::BidTurn(kLocalSeat));
    HandleInstruction(turn);
    f.trmForUc->stop();
    ASSERT_TRUE(f.btnJiaofen[0]->isVisible());
    InstructionBlock result = Block(peers::SeatResult({.seatBit = 1}));
    HandleInstruction(result);
    EXPECT_FALSE(g_bBidding);
    EXPECT_FALSE(f.btnJiaofen[0]->isVisible());
    Tick(20 * 20);
    btnJiaofen_Click(0);
    EXPECT_TRUE(TakeQueuedBlocks().empty()) << "no claim answer once the hand has a result";
}

TEST_F(Claiming, ADepartureDuringTheClaimingTakesTheClaimButtons)
{
    MainForm &f = Form();
    InstructionBlock turn = Block(peers::BidTurn(kLocalSeat));
    HandleInstruction(turn);
    f.trmForUc->stop();
    ASSERT_TRUE(f.btnJiaofen[0]->isVisible());
    InstructionBlock left;
    left[kInstrByte] = InstrPlayerLeft;
    WriteSingleByteText(left, 16, 31, QStringLiteral("seat1"));
    HandleInstruction(left);
    ASSERT_TRUE(g_TimerOn[kSlotReadyCountdown]);
    for (ImageControl *button : f.btnJiaofen) {
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(button->isEnabled());
        Click(button);
    }
    EXPECT_TRUE(TakeQueuedBlocks().empty());
}

// The local player short of coins during the claiming: the table ends for him, and its claim
// buttons with it.
TEST_F(Claiming, ALocalShortageDuringTheClaimingTakesTheClaimButtons)
{
    MainForm &f = Form();
    InstructionBlock turn = Block(peers::BidTurn(kLocalSeat));
    HandleInstruction(turn);
    f.trmForUc->stop();
    ASSERT_TRUE(f.btnJiaofen[0]->isVisible());
    InstructionBlock shortage;
    shortage[kInstrByte] = 16;
    shortage[6] = std::uint8_t(15 & ~kLocalSeat); // every seat but the local one has enough
    shortage[15] = 3;
    HandleInstruction(shortage);
    for (ImageControl *button : f.btnJiaofen) {
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_FALSE(g_bBidding);
}

TEST_F(Claiming, TheCountdownDeclinesForTheLocalTurnAfterSixteenSeconds)
{
    MainForm &f = Form();
    InstructionBlock turn = Block(peers::BidTurn(kLocalSeat));
    HandleInstruction(turn);
    f.trmForUc->stop();

    Tick(20);
    EXPECT_EQ(f.Number->text(), QStringLiteral("14"));
    EXPECT_EQ(DigitsColour(f), QColor(0, 255, 0));
    Tick(9 * 20);
    EXPECT_EQ(f.Number->text(), QStringLiteral("5"));
    EXPECT_EQ(DigitsColour(f), QColor(255, 0, 0));

    // The link goes down for a while: the countdown stands still.
    g_bLoggedIn = false;
    Tick(100);
    EXPECT_EQ(g_nCountdown, 5);
    g_bLoggedIn = true;

    Tick(5 * 20);
    EXPECT_EQ(f.Number->text(), QStringLiteral("0"));
    Tick(19);
    EXPECT_TRUE(QueuedBlocks().empty());
    EXPECT_TRUE(g_bBidding);
    Tick(1);
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{ClaimAnswer(1)});
    EXPECT_FALSE(g_bBidding);
    EXPECT_FALSE(f.Number->isVisible());
    EXPECT_FALSE(f.ucTimeFrame->isVisible());
    for (ImageControl *b : f.btnJiaofen) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(b->isEnabled());
    }
    Tick(40);
    EXPECT_TRUE(TakeQueuedBlocks().empty());

    // Another seat's countdown only takes its clock away; in away mode it is one second long.
    g_bHiddenAuto = true;
    InstructionBlock theirs = Block(peers::BidTurn(kSeatAt[2]));
    HandleInstruction(theirs);
    f.trmForUc->stop();
    f.ucTimeFrame->show();
    Tick(39);
    EXPECT_TRUE(g_bBidding);
    Tick(1);
    EXPECT_FALSE(g_bBidding);
    EXPECT_FALSE(f.ucTimeFrame->isVisible());
    EXPECT_TRUE(TakeQueuedBlocks().empty());
}

// --- The end of the claiming ---

TEST_F(Claiming, NobodyClaimedClearsTheTable)
{
    InstructionBlock msg = Block(peers::VexarReport(16, 4, 7));
    HandleInstruction(msg);
    const MainForm &f = Form();
    EXPECT_FALSE(g_bWildActive);
    for (const SeatRecord &seat : g_Seats)
        EXPECT_EQ(seat.CardCount, 0);
    for (ImageControl *card : f.cardImage0)
        EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(f.imgDizhu->isVisible());
    EXPECT_FALSE(f.imgQuonPi->isVisible());
    EXPECT_FALSE(f.imgQuonpMove->isVisible());
    EXPECT_FALSE(f.imgDiPai->isVisible());
    for (ImageControl *bubble : f.Speak)
        EXPECT_FALSE(bubble->isVisible());
}

TEST_F(Claiming, AnotherSeatsVexarGetsSeventeenCardsAndTheLocalHandSortsTheWildCardsFirst)
{
    const struct
    {
        int p;
        int sex;
        QPoint marker;
    } cases[] = {{1, 1, {125, 100}}, {2, 0, {325, 100}}, {3, 1, {775, 100}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p);
        NewHand();
        g_PlayerInfo[std::size_t(c.p)].Sex = std::uint8_t(c.sex);
        g_bBidding = true;
        InstructionBlock msg = VexarBlock(kSeatAt[std::size_t(c.p)], {}, 8, 7);
        HandleInstruction(msg);

        const MainForm &f = Form();
        EXPECT_FALSE(g_bBidding);
        EXPECT_TRUE(g_bWildActive);
        EXPECT_EQ(g_nWildRank, 7);
        EXPECT_EQ(g_nVexarPos, c.p);
        const SeatRecord &vexar = g_Seats[std::size_t(c.p)];
        EXPECT_EQ(vexar.CardCount, 17);
        for (int k = 12; k < 17; ++k)
            EXPECT_EQ(vexar.Cards[std::size_t(k)].PicIndex, k);
        for (int q = 1; q <= 3; ++q)
            if (q != c.p) {
                EXPECT_EQ(g_Seats[std::size_t(q)].CardCount, 12);
            }
        EXPECT_EQ(PicturesOf(QStringLiteral("shanImage(%1)").arg(c.p - 1)),
                  std::vector<int>{271 + c.p});
        EXPECT_EQ(PicturesOf(QStringLiteral("Speak(%1)").arg(c.p)),
                  std::vector<int>{227 + 3 * c.p});
        EXPECT_TRUE(f.Speak[std::size_t(c.p)]->isVisible());
        EXPECT_EQ(f.Speak[std::size_t(c.p)]->size(), QSize(131, 102)); // whole
        EXPECT_EQ(PicturesOf(QStringLiteral("imgDizhu")), std::vector<int>{c.sex != 0 ? 402 : 401});
        EXPECT_TRUE(f.imgDizhu->isVisible());
        EXPECT_EQ(f.imgDizhu->pos(), c.marker);

        // The spades seven, turned up, flew to the indicator's place; the bottom cards went.
        const std::vector<int> indicator{3 * 16 + 7};
        EXPECT_EQ(PicturesOf(QStringLiteral("imgQuonpMove")), indicator);
        EXPECT_EQ(PicturesOf(QStringLiteral("imgQuonPi")), indicator);
        EXPECT_TRUE(f.imgQuonPi->isVisible());
        EXPECT_FALSE(f.imgQuonpMove->isVisible());
        EXPECT_EQ(f.imgQuonpMove->pos(), f.imgQuonPi->pos());
        EXPECT_FALSE(f.imgDiPai->isVisible());

        // The sevens lead the local hand now, the joker before them.
        const SeatRecord &hand = g_Seats[0];
        EXPECT_EQ(hand.CardCount, 12);
        EXPECT_EQ(CardRank(hand.Cards[0].Value), 16);
        EXPECT_EQ(CardRank(hand.Cards[1].Value), 7);
        EXPECT_EQ(CardRank(hand.Cards[2].Value), 7);
        EXPECT_EQ(CardRank(hand.Cards[3].Value), 15);
        EXPECT_TRUE(RaisedSlots().empty());
    }
}

TEST_F(Claiming, ALocalVexarTakesTheFiveBottomCardsRaised)
{
    g_PlayerInfo[0].Sex = 0;
    InstructionBlock msg = VexarBlock(kLocalSeat);
    HandleInstruction(msg);

    const MainForm &f = Form();
    EXPECT_EQ(g_nVexarPos, 0);
    EXPECT_EQ(PicturesOf(QStringLiteral("imgDizhu")), std::vector<int>{401});
    EXPECT_EQ(f.imgDizhu->pos(), f.imgBeishu->pos() + QPoint(5, -70));
    for (int q = 1; q <= 3; ++q) {
        EXPECT_FALSE(f.Speak[std::size_t(q)]->isVisible());
        EXPECT_EQ(g_Seats[std::size_t(q)].CardCount, 12);
    }
    EXPECT_FALSE(f.imgDiPai->isVisible());
    EXPECT_EQ(PicturesOf(QStringLiteral("imgQuonPi")), std::vector<int>{2 * 16 + 7});

    const SeatRecord &hand = g_Seats[0];
    ASSERT_EQ(hand.CardCount, 17);
    // Sorted with the wild rank first (behind the joker), each slot keeping its picture.
    std::vector<int> ranks, pictures;
    for (int j = 0; j < 17; ++j) {
        ranks.push_back(CardRank(hand.Cards[std::size_t(j)].Value));
        pictures.push_back(hand.Cards[std::size_t(j)].PicIndex);
    }
    EXPECT_EQ(ranks, (std::vector<int>{16, 7, 7, 7, 15, 14, 13, 12, 11, 10, 10, 9, 9, 5, 5, 3, 3}));
    std::vector<int> sortedPictures = pictures;
    std::sort(sortedPictures.begin(), sortedPictures.end());
    for (int j = 0; j < 17; ++j)
        EXPECT_EQ(sortedPictures[std::size_t(j)], j);
    for (ImageControl *card : f.cardImage0)
        EXPECT_TRUE(card->isVisible());

    // Exactly the five bottom cards are raised, by a fifth of their height.
    std::vector<CardValue> raised;
    for (const int j : RaisedSlots()) {
        raised.push_back(hand.Cards[std::size_t(j)].Value);
        const ImageControl *card = f.CardPicture(0, hand.Cards[std::size_t(j)].PicIndex);
        EXPECT_EQ(card->y(), g_nHandTop - card->height() / 5);
    }
    std::vector<CardValue> bottom = kBottom;
    std::sort(raised.begin(), raised.end());
    std::sort(bottom.begin(), bottom.end());
    EXPECT_EQ(raised, bottom);
    // The hand's pictures stand in one row, 0.22 card widths apart.
    std::vector<int> lefts;
    for (ImageControl *card : f.cardImage0)
        lefts.push_back(card->x());
    std::sort(lefts.begin(), lefts.end());
    for (std::size_t i = 1; i < lefts.size(); ++i)
        EXPECT_NEAR(lefts[i] - lefts[i - 1], 0.22 * f.cardImage0[0]->width(), 1.0) << i;
}

// The re-sort moves the values between the slots and not the pictures: cards the player raised
// before the report are lowered first, so only the local Vexar's five bottom cards stand raised.
TEST_F(Claiming, CardsRaisedBeforeTheVexarReportAreLoweredForTheReSort)
{
    for (const int p : {0, 2}) {
        SCOPED_TRACE(p);
        NewHand();
        for (const int slot : {0, 11}) {
            ImageControl *card =
                Form().CardPicture(0, g_Seats[0].Cards[std::size_t(slot)].PicIndex);
            Click(card);
            ASSERT_LT(card->y(), g_nHandTop);
        }
        InstructionBlock msg = VexarBlock(kSeatAt[std::size_t(p)]);
        HandleInstruction(msg);
        std::vector<CardValue> raised;
        for (const int j : RaisedSlots())
            raised.push_back(g_Seats[0].Cards[std::size_t(j)].Value);
        std::sort(raised.begin(), raised.end());
        std::vector<CardValue> expected = p == 0 ? kBottom : std::vector<CardValue>{};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(raised, expected);
    }
}

TEST_F(Claiming, ARepeatedVexarReportForTheSameHandAddsNothing)
{
    for (const int p : {0, 2}) {
        SCOPED_TRACE(p);
        NewHand();
        InstructionBlock msg = VexarBlock(kSeatAt[std::size_t(p)]);
        HandleInstruction(msg);
        ASSERT_EQ(g_Seats[std::size_t(p)].CardCount, 17);
        EXPECT_EQ(Dropped(3), 0);
        for (InstructionBlock again : {VexarBlock(kSeatAt[std::size_t(p)]), VexarBlock(16)}) {
            HandleInstruction(again);
            EXPECT_EQ(g_Seats[std::size_t(p)].CardCount, 17);
        }
        EXPECT_EQ(Dropped(3), 2);
        EXPECT_TRUE(Form().imgDizhu->isVisible());
    }
}

// --- Waits ---

// Every look at the clock inside the animations' waits, in turn, gets the table left (or the
// link dropped) there; the handler must not go on with a hand that is gone.
TEST_F(Claiming, TheTableLeftDuringAnyWaitStopsTheVexarReport)
{
    // How many looks the whole report takes.
    InjectAt(0, nullptr);
    {
        InstructionBlock msg = VexarBlock(kLocalSeat);
        HandleInstruction(msg);
    }
    const int looks = reads_;
    ASSERT_GE(looks, 2 * 43) << "70 ms, 30 steps, 50 ms, 500 ms and 10 steps of waiting";

    const struct
    {
        const char *what;
        std::function<void()> leave;
        bool cleared; // the way out resets the table too
    } ways[] = {
        {"exit dialog", [] { frmExit_pbCloseMe_Click(); }, true},
        {"lobby's request", [] { ClearTableAfterLeave(); }, false},
        {"departure",
         [] {
             InstructionBlock left;
             left[kInstrByte] = InstrPlayerLeft;
             WriteSingleByteText(left, 16, 31, QStringLiteral("seat1"));
             HandleInstruction(left);
         },
         true},
    };
    for (const auto &way : ways) {
        for (int n = 1; n <= looks; ++n) {
            SCOPED_TRACE(std::string(way.what) + " at look " + std::to_string(n));
            NewHand();
            bool left = false;
            InjectAt(n, [&] {
                left = true;
                way.leave();
            });
            InstructionBlock msg = VexarBlock(kLocalSeat);
            HandleInstruction(msg);
            ASSERT_TRUE(left);
            const MainForm &f = Form();
            EXPECT_FALSE(g_bInGame);
            EXPECT_EQ(g_Seats[0].CardCount, way.cleared ? 0 : 12);
            for (int k = 12; k < 17; ++k)
                EXPECT_FALSE(f.cardImage0[std::size_t(k)]->isVisible()) << k;
            EXPECT_FALSE(f.imgQuonpMove->isVisible());
            EXPECT_TRUE(RaisedSlots().empty());
        }
    }

    // A dropped link leaves the table as it is: the report goes on to its end.
    for (const int n : {1, looks / 2, looks}) {
        SCOPED_TRACE(n);
        NewHand();
        InjectAt(n, [] { g_bLoggedIn = false; });
        InstructionBlock msg = VexarBlock(kLocalSeat);
        HandleInstruction(msg);
        EXPECT_TRUE(g_bInGame);
        EXPECT_EQ(g_Seats[0].CardCount, 17);
        EXPECT_EQ(RaisedSlots().size(), 5u);
    }
}

// --- Screenshots ---

TEST_F(Claiming, ScreenshotsOfTheIndicatorFlyingAndTheVexarsHand)
{
    MainForm &f = Form();
    g_PlayerInfo[0].Sex = 1;
    const QRect indicator = f.imgQuonPi->geometry().translated(f.Pic1->pos());
    const QImage before = table_test::Render(f).copy(indicator);

    // Halfway through the indicator's flight: the card between the bottom cards and its place.
    QImage midFlight;
    QPoint flying;
    InjectAt(2 * 16, [&] {
        midFlight = table_test::Render(f);
        flying = f.imgQuonpMove->pos();
    });
    InstructionBlock msg = VexarBlock(kLocalSeat);
    HandleInstruction(msg);
    ASSERT_FALSE(midFlight.isNull());
    EXPECT_GT(flying.x(), f.imgDiPai->x());
    EXPECT_LT(flying.x(), f.imgQuonPi->x());
    const QString dir = table_test::ScreenshotDir();
    ASSERT_TRUE(midFlight.save(dir + QStringLiteral("/claim-indicator-flying.png")));

    const QImage after = table_test::Render(f);
    ASSERT_TRUE(after.save(dir + QStringLiteral("/claim-local-vexar.png")));
    EXPECT_EQ(after.size(), QSize(1024, 768));
    // The indicator's place shows a card now, not the empty frame.
    EXPECT_NE(after.copy(indicator), before);
    // The raised bottom cards stand out of the hand's row.
    const std::vector<int> raised = RaisedSlots();
    ASSERT_EQ(raised.size(), 5u);
    const QRect lifted = table_test::RenderedRect(
        f, f.CardPicture(0, g_Seats[0].Cards[std::size_t(raised[0])].PicIndex));
    int lowered = -1;
    for (int j = 0; j < 17 && lowered < 0; ++j)
        if (std::find(raised.begin(), raised.end(), j) == raised.end())
            lowered = j;
    const QRect resting = table_test::RenderedRect(
        f, f.CardPicture(0, g_Seats[0].Cards[std::size_t(lowered)].PicIndex));
    EXPECT_LT(lifted.top(), resting.top());
}

} // namespace
