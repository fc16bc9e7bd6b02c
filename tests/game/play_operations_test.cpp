// The local player's plays, passes and hints on a real table window with a live loopback link:
// the blocks queued byte for byte, the hand and the table after a play, the reading chooser's
// pages and rows, the illegal-play notice, and the play countdown playing for the player.
#include "connection_test_support.h"
#include "game/game_operations.h"
#include "game/input/window_signal_connections.h"
#include "game/play/play_operations.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "protocol/instruction_block.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "state/turn_plays.h"
#include "table/controls/image_control.h"
#include "table/dialogs/select_form.h"
#include "table/display/local_card_pictures.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table_server.h"

#include <QPoint>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

// Y of an unraised hand card. RaisedHand counts a picture as raised whenever its y is above this
// line, and Raise lifts a picture by a fifth of its height.
constexpr int kHandTop = 565;
// The local seat's played-card origin. With n played cards the row is expected to start at
// lround(kOriginX - (0.11 * n + 0.39) * 90), stepping 0.22 of a card width per card.
constexpr int kOriginX = 400;
constexpr int kOriginY = 430;

// A card: rank 3..16, suit bit, CardId; a wild card carries the wild flag.
CardValue Card(int rank, int id, bool wild = false, int suit = 1)
{
    // The id goes in the top byte, the wild flag is bit 16, the rank is the second byte and the
    // suit is the low byte. For example, Card(8, 3) is 0x03000801, and HandIds reads the 3 back
    // with >> 24.
    return CardValue((std::uint32_t(id) << 24) | (wild ? 1u << 16 : 0u) |
                     (std::uint32_t(rank) << 8) | std::uint32_t(suit));
}

// A play block: the fixed bytes, then the card ids from byte 20 and the wild ranks from 37.
InstructionBlock PlayBlock(int wilds, int type, std::initializer_list<int> ids,
                           std::initializer_list<int> wildRanks = {})
{
    // Builds the block the play is expected to queue. Byte 16 is the wild count, 17 the card count
    // and 18 the type. Ids fill bytes 20 to 36, which holds seventeen of them, so the wild ranks
    // start at 37 without overlap.
    InstructionBlock b;
    b[kInstrByte] = 7;
    b[kSeatByte] = 2;
    b[15] = 2;
    b[16] = std::uint8_t(wilds);
    b[17] = std::uint8_t(ids.size());
    b[18] = std::uint8_t(type);
    int i = 20;
    for (int id : ids)
        b[i++] = std::uint8_t(id);
    i = 37;
    for (int r : wildRanks)
        b[i++] = std::uint8_t(r);
    return b;
}

// Same instruction and seat bytes as PlayBlock, but byte 15 is 1 instead of 2, and no card bytes
// are set.
InstructionBlock PassBlock()
{
    InstructionBlock b;
    b[kInstrByte] = 7;
    b[kSeatByte] = 2;
    b[15] = 1;
    return b;
}

// Each test runs against a real table window, with the socket connected to a loopback server so
// that queued blocks can be read back with TakeQueuedBlocks.
class Play : public TableTest
{
protected:
    // The game state is process-wide globals, so every flag a test or an earlier test may touch is
    // reset here. The seat bit 2 matches the 2 that every expected block carries at kSeatByte.
    void SetUp() override
    {
        TableTest::SetUp();
        // ASSERT in SetUp stops the test before any play is tried on an unconnected socket.
        ASSERT_TRUE(server_.Listen());
        ASSERT_TRUE(ConnectTo(server_));
        g_bLoggedIn = true;
        g_bMyTurn = true;
        g_bCanPlay = true;
        g_Seats[0].SeatBit = 2;
        g_Seats[0].OriginX = kOriginX;
        g_Seats[0].OriginY = kOriginY;
        g_nHandTop = kHandTop;
        g_vLastType = PlayNone;
        g_nLastCount = 0;
        g_TrickNow = {};
        // Source 2 with nothing raised sends nothing, while source 1 passes when the pass button
        // shows (see NothingRaisedPassesOnlyFromARightClickWhileThePassButtonShows).
        g_nPlaySource = 2;
        // 1 keeps the last-card alarm off; TheVexarsPlayLeavingOneCardShowsTheAlarm shows it
        // appears only for 0.
        g_nVexarPos = 1;
        g_bSystemSound = false;
        g_nHintCount = 0;
        g_nHintNext = 0;
        g_bHintDone = false;
        // TurnStopped requires all three buttons hidden, so they start shown to make that check
        // meaningful.
        for (int k = 0; k < 3; ++k) {
            Form().Operation[std::size_t(k)]->show();
            Form().Operation[std::size_t(k)]->setEnabled(true);
        }
        Form().show();
    }

    // Deals the hand in slot order, element i of cardImage0 showing slot i, on the hand line.
    void Deal(std::initializer_list<CardValue> cards)
    {
        // Slot i gets picture i, so a slot number and a picture index agree until a play moves
        // cards. Pictures sit at x = 100 + 20 * i on the hand line, all lowered.
        int i = 0;
        for (CardValue v : cards) {
            g_Seats[0].Cards[std::size_t(i)] = {v, i};
            ImageControl *p = LocalCardPicture(i);
            p->move(100 + 20 * i, kHandTop);
            p->show();
            ++i;
        }
        // Only the slots given count; pictures left from an earlier deal beyond them are not
        // hidden.
        g_Seats[0].CardCount = i;
    }
    // Takes slot numbers, not picture numbers, and must follow Deal so that PicIndex is set.
    void Raise(std::initializer_list<int> toRaise)
    {
        for (int s : toRaise) {
            ImageControl *p = LocalCardPicture(g_Seats[0].Cards[std::size_t(s)].PicIndex);
            p->move(p->x(), kHandTop - p->height() / 5);
        }
    }
    // Returns slot indices, in slot order, whose pictures lie above kHandTop.
    std::vector<int> RaisedHand() const
    {
        std::vector<int> out;
        for (int i = 0; i < g_Seats[0].CardCount; ++i)
            if (LocalCardPicture(g_Seats[0].Cards[std::size_t(i)].PicIndex)->y() < kHandTop)
                out.push_back(i);
        return out;
    }
    std::vector<int> HandIds() const
    {
        std::vector<int> out;
        for (int i = 0; i < g_Seats[0].CardCount; ++i)
            out.push_back(int(std::uint32_t(g_Seats[0].Cards[std::size_t(i)].Value) >> 24));
        return out;
    }
    // Checks that the notice is loaded before asking whether it is visible.
    bool NoticeShown() { return Form().ChuPai.IsLoaded() && Form().ChuPai->isVisible(); }
    // A stopped turn means all three buttons are hidden, play is no longer allowed and the play
    // countdown slot is off; any one left on fails it.
    bool TurnStopped()
    {
        for (int k = 0; k < 3; ++k)
            if (Form().Operation[std::size_t(k)]->isVisible())
                return false;
        return !g_bCanPlay && !g_TimerOn[kSlotPlayCountdown];
    }

    // The loopback peer: SetUp makes it listen and connects the table's socket to it.
    peers::TableServer server_;
};

// Slots hold a wild 5 (id 40), K (11), 8 (3) and 4 (7). Raising slots 0 and 2 pairs the 8 with the
// wild, so the block lists id 3 before 40, has 1 wild standing for rank 8, and leaves ids 11 and 7
// in hand.
TEST_F(Play, APairOfEightWithAWildCardSendsTheNaturalCardFirstAndTheRankItStandsFor)
{
    Deal({Card(5, 40, true), Card(13, 11), Card(8, 3), Card(4, 7)});
    Raise({0, 2});
    g_TimerOn[kSlotPlayCountdown] = true;
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{PlayBlock(1, 2, {3, 40}, {8})});
    EXPECT_EQ(HandIds(), (std::vector<int>{11, 7}));
    EXPECT_TRUE(TurnStopped());
    EXPECT_FALSE(NoticeShown());
    // The played pictures lie in one row at the seat's origin, faces their own cards.
    ASSERT_EQ(g_TrickNow[0][17], 2);
    // The trick records picture indices, natural first: picture 2 (the 8) and then picture 0 (the
    // wild).
    EXPECT_EQ(g_TrickNow[0][0], 2);
    EXPECT_EQ(g_TrickNow[0][1], 0);
    const ImageControl *first = LocalCardPicture(2);
    const ImageControl *second = LocalCardPicture(0);
    EXPECT_EQ(first->y(), kOriginY);
    EXPECT_EQ(second->y(), kOriginY);
    EXPECT_EQ(first->size(), PlayedCardSize());
    // 400 - (0.11 * 2 + 0.39) * 90 = 400 - 54.9 = 345.1, which rounds to 345.
    EXPECT_EQ(first->x(), std::lround(kOriginX - (0.11 * 2 + 0.39) * 90));
    EXPECT_EQ(second->x(), std::lround(kOriginX - (0.11 * 2 + 0.39) * 90 + 0.22 * first->width()));
    EXPECT_EQ(ShownLocalCard(2), 0 * 16 + 8);
    EXPECT_EQ(ShownLocalCard(0), 0 * 16 + 5) << "a wild card shows its own face";
}

// Slots hold a wild 10 (id 60), 7, 6, 4 and 3. The straight 3-7 lacks a 5, so the wild is sent in
// the 5's place between ids 14 and 16, with wild rank 5.
TEST_F(Play, AStraightWithAWildCardSendsTheIdsInPlayOrder)
{
    Deal({Card(10, 60, true), Card(7, 17), Card(6, 16), Card(4, 14), Card(3, 13)});
    Raise({0, 1, 2, 3, 4});
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_EQ(TakeQueuedBlocks(),
              std::vector<InstructionBlock>{PlayBlock(1, 3, {13, 14, 60, 16, 17}, {5})});
    EXPECT_EQ(g_Seats[0].CardCount, 0);
}

// Slots 6 to 10 hold ranks 8 down to 4 with ids 6 to 10. They are sent lowest rank first, as 10,
// 9, 8, 7, 6, and the seven left keep their original order.
TEST_F(Play, FiveOfTwelveLeaveSevenFannedAroundTheSameCentreAndOnlyThePlayedSlotsGo)
{
    // Slot 1 is raised too but its wild flag (2) is neither natural nor wild: it is not played
    // and must stay in the hand, raised.
    const CardValue odd = CardValue((70u << 24) | (2u << 16) | (9u << 8) | 1u);
    // Twelve cards, with the odd-flagged id 70 in slot 1.
    Deal({Card(14, 1), odd, Card(12, 2), Card(11, 3), Card(10, 4), Card(9, 5), Card(8, 6),
          Card(7, 7), Card(6, 8), Card(5, 9), Card(4, 10), Card(3, 11)});
    Raise({1, 6, 7, 8, 9, 10});
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{PlayBlock(0, 3, {10, 9, 8, 7, 6})});
    EXPECT_EQ(HandIds(), (std::vector<int>{1, 70, 2, 3, 4, 5, 11}));
    EXPECT_EQ(RaisedHand(), std::vector<int>{1});
    const ImageControl *slot0 = LocalCardPicture(g_Seats[0].Cards[0].PicIndex);
    // Seven cards left: 400 - (0.77 + 0.39) * 90 = 295.6, which rounds to 296 for slot 0, and each
    // next slot steps 0.22 of its width.
    EXPECT_EQ(slot0->x(), std::lround(kOriginX - (0.11 * 7 + 0.39) * 90));
    for (int i = 1; i < 7; ++i) {
        const ImageControl *p = LocalCardPicture(g_Seats[0].Cards[std::size_t(i)].PicIndex);
        EXPECT_EQ(p->x(), std::lround(kOriginX - (0.11 * 7 + 0.39) * 90 + i * 0.22 * p->width()));
        EXPECT_TRUE(p->isVisible());
    }
}

// Pair ids are 2r for suit 1 and 2r + 1 for suit 2, so rank 3 gives 6 and 7, and rank 9 gives 18
// and 19.
TEST_F(Play, TheVexarsFourteenCardRunOfPairsIsPlayedWhole)
{
    // Seventeen cards: a 2, K, Q and pairs of 9 down to 3; the seven pairs are raised.
    g_Seats[0].CardCount = 0;
    std::vector<CardValue> hand = {Card(15, 100), Card(13, 101), Card(12, 102)};
    for (int r = 9; r >= 3; --r) {
        hand.push_back(Card(r, 2 * r, false, 1));
        hand.push_back(Card(r, 2 * r + 1, false, 2));
    }
    ASSERT_EQ(hand.size(), 17u);
    for (int i = 0; i < 17; ++i) {
        g_Seats[0].Cards[std::size_t(i)] = {hand[std::size_t(i)], i};
        // Raised by placing slots 3 to 16 thirty pixels above the hand line directly, rather than
        // through Raise.
        LocalCardPicture(i)->move(10 * i, i >= 3 ? kHandTop - 30 : kHandTop);
        LocalCardPicture(i)->show();
    }
    g_Seats[0].CardCount = 17;
    PlaySelectedCards(PlayAskedByPlayer);
    // Fourteen ids, lowest rank first and suit 1 before suit 2 within a rank; they fill bytes 20
    // to 33.
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{PlayBlock(
                                      0, 4, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})});
    EXPECT_EQ(HandIds(), (std::vector<int>{100, 101, 102}));
}

// Each case leaves the table unchanged: nothing is sent, the cards stay raised, and both play and
// the countdown stay on.
TEST_F(Play, RefusedSelectionsShowTheNoticeAndChangeNothing)
{
    struct Case
    {
        const char *what;
        int lastType;
        std::vector<CardValue> last;
    };
    const std::vector<Case> cases = {
        {"no play", PlayNone, {}},
        {"does not beat a pair of 9", PlayPair, {Card(9, 90), Card(9, 91)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_vLastType = c.lastType;
        g_nLastCount = int(c.last.size());
        std::copy(c.last.begin(), c.last.end(), g_LastCards.begin());
        // With no play to follow, an 8 and a 5 form no legal group; following a pair of 9, a pair
        // of 8 is lower.
        if (c.lastType == PlayNone)
            Deal({Card(8, 3), Card(5, 4)});
        else
            Deal({Card(8, 3), Card(8, 4)});
        Raise({0, 1});
        g_TimerOn[kSlotPlayCountdown] = true;
        PlaySelectedCards(PlayAskedByPlayer);
        EXPECT_TRUE(TakeQueuedBlocks().empty());
        EXPECT_TRUE(NoticeShown());
        EXPECT_EQ(Form().ChuPai->Label2->text(), QStringLiteral("不符合规则！"));
        EXPECT_EQ(Form().ChuPai->windowTitle(), QStringLiteral("出牌非法"));
        EXPECT_EQ(RaisedHand(), (std::vector<int>{0, 1}));
        EXPECT_TRUE(g_bCanPlay);
        EXPECT_TRUE(g_TimerOn[kSlotPlayCountdown]);
        // A click on the notice closes it.
        Form().ChuPai->Label1_Click();
        EXPECT_FALSE(NoticeShown());
    }
}

// Out of turn the buttons and countdown still stop, but the hand and the queue are untouched.
TEST_F(Play, OutOfTurnTheTurnStopsButNothingIsSentAndTheHandStays)
{
    Deal({Card(8, 3), Card(5, 4)});
    Raise({0});
    g_bMyTurn = false;
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_EQ(RaisedHand(), std::vector<int>{0});
    EXPECT_EQ(g_Seats[0].CardCount, 2);
    EXPECT_TRUE(TurnStopped());
}

TEST_F(Play, WithTheLinkDownNothingIsCommitted)
{
    Deal({Card(8, 3), Card(5, 4)});
    Raise({0});
    g_bLoggedIn = false;
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_EQ(RaisedHand(), std::vector<int>{0});
    // g_bCanPlay stays set, so the same selection can be played again.
    EXPECT_TRUE(g_bCanPlay) << "the player may play once the link is back";
}

// Eight runs: two ways the link can be down, times four routes to a pass. Each must keep the turn
// while down and send exactly one pass once reconnected.
TEST_F(Play, WithTheLinkDownAPassKeepsTheTurnAndThePlayerPassesOnceTheLinkIsBack)
{
    const struct
    {
        const char *link;
        bool loggedIn;
    } links[] = {{"logged out", false}, {"socket gone before the link watch saw it", true}};
    const struct
    {
        const char *name;
        std::function<void()> pass;
    } passes[] = {
        {"PassTurn", [] { PassTurn(); }},
        {"hint finding nothing", [] { ShowHint(); }},
        {"pass button", [] { Operation_Click(2); }},
        {"hint button", [] { Operation_Click(1); }},
    };
    for (const auto &l : links) {
        for (const auto &p : passes) {
            SCOPED_TRACE(testing::Message() << l.link << ", " << p.name);
            // An earlier run may have closed the socket, so reconnect before setting up the next
            // one.
            if (Form().Winsock1->State() != platform::sckConnected) {
                ASSERT_TRUE(ConnectTo(server_));
            }
            g_bLoggedIn = true;
            // Nothing in the hand beats a four of 2.
            g_vLastType = PlayFour;
            g_nLastCount = 4;
            for (int k = 0; k < 4; ++k)
                g_LastCards[std::size_t(k)] = Card(15, 90 + k);
            g_bHintDone = false;
            Deal({Card(8, 3), Card(5, 4)});
            Raise({1});
            // Picture 10 stands for the seat's earlier play in this trick; a pass that did not
            // happen must leave it shown.
            LocalCardPicture(10)->show();
            g_TrickNow[0][0] = 10;
            g_TrickNow[0][17] = 1;
            g_bMyTurn = g_bCanPlay = true;
            g_TimerOn[kSlotPlayCountdown] = true;
            Form().Number->show();
            for (int k = 0; k < 3; ++k) {
                Form().Operation[std::size_t(k)]->show();
                Form().Operation[std::size_t(k)]->setEnabled(true);
            }

            // In the second kind the flag still says logged in, but the socket is closed
            // underneath it.
            g_bLoggedIn = l.loggedIn;
            if (l.loggedIn)
                Form().Winsock1->Close();
            p.pass();
            EXPECT_TRUE(TakeQueuedBlocks().empty());
            EXPECT_TRUE(g_bCanPlay);
            EXPECT_TRUE(g_TimerOn[kSlotPlayCountdown]) << "the countdown runs on";
            EXPECT_TRUE(Form().Number->isVisible());
            EXPECT_TRUE(Form().Operation[2]->isVisible());
            EXPECT_TRUE(Form().Operation[2]->isEnabled());
            EXPECT_TRUE(LocalCardPicture(10)->isVisible());

            // The failed pass must not have reopened the link itself; the test reconnects before
            // passing again.
            if (Form().Winsock1->State() != platform::sckConnected) {
                ASSERT_TRUE(ConnectTo(server_));
            }
            g_bLoggedIn = true;
            p.pass();
            EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{PassBlock()});
            EXPECT_TRUE(TurnStopped());
        }
    }
}

// Three attempts with nothing raised; only the last, from source 1 with the pass button shown,
// sends a pass.
TEST_F(Play, NothingRaisedPassesOnlyFromARightClickWhileThePassButtonShows)
{
    Deal({Card(8, 3)});
    g_nPlaySource = 2;
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    g_nPlaySource = 1;
    Form().Operation[2]->hide();
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    Form().Operation[2]->show();
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{PassBlock()});
}

// A pass clears this seat's earlier trick pictures (10 and 11), lowers the raised slot 1, stops
// the turn and disables all three buttons.
TEST_F(Play, APassTakesThePlayersCardsOffTheTableAndLowersTheHand)
{
    Deal({Card(8, 3), Card(5, 4), Card(4, 5)});
    // An earlier play of this trick lies on the table in pictures 10 and 11.
    LocalCardPicture(10)->show();
    LocalCardPicture(11)->show();
    g_TrickNow[0][0] = 10;
    g_TrickNow[0][1] = 11;
    g_TrickNow[0][17] = 2;
    Raise({1});
    PassTurn();
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{PassBlock()});
    EXPECT_FALSE(LocalCardPicture(10)->isVisible());
    EXPECT_FALSE(LocalCardPicture(11)->isVisible());
    EXPECT_TRUE(RaisedHand().empty());
    EXPECT_TRUE(TurnStopped());
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(Form().Operation[std::size_t(k)]->isEnabled());
    // A second PassTurn with the turn gone must queue nothing.
    g_bMyTurn = false;
    PassTurn();
    EXPECT_TRUE(TakeQueuedBlocks().empty()) << "no pass out of turn";
}

// --- The reading chooser ---

class Chooser : public Play
{
protected:
    // Raises natural cards of the ranks given and five wild cards, and presses play.
    void OpenWith(std::initializer_list<int> ranks)
    {
        // Five wild 4s with ids 50 to 54 come first, then the natural ranks with ids from 1. Every
        // picture is placed thirty pixels up, so the whole hand is raised.
        std::vector<CardValue> hand;
        for (int k = 0; k < 5; ++k)
            hand.push_back(Card(4, 50 + k, true));
        int id = 1;
        for (int r : ranks)
            hand.push_back(Card(r, id++));
        int i = 0;
        for (CardValue v : hand) {
            g_Seats[0].Cards[std::size_t(i)] = {v, i};
            LocalCardPicture(i)->move(10 * i, kHandTop - 30);
            LocalCardPicture(i)->show();
            ++i;
        }
        g_Seats[0].CardCount = i;
        PlaySelectedCards(PlayAskedByPlayer);
    }
    // May be null when the chooser is not loaded; the tests assert on it before use.
    SelectForm *Dialog() { return Form().frmSelect.IfLoaded(); }
    // Scans every row the chooser has and returns the visible ones, whatever page is showing.
    std::vector<int> ShownRows()
    {
        std::vector<int> rows;
        for (int r = 0; r < SelectForm::kRows; ++r)
            if (Dialog()->lbSelect[std::size_t(r)]->isVisible())
                rows.push_back(r);
        return rows;
    }
};

// 8-7-6-5 plus a wild reads as 4-8 (wild as 4) or 5-9 (wild as 9), so two rows fit on one page.
TEST_F(Chooser, TwoReadingsShowTwoRowsWithoutAPageSwitch)
{
    Deal({Card(8, 4), Card(7, 3), Card(6, 2), Card(5, 1), Card(4, 40, true)});
    Raise({0, 1, 2, 3, 4});
    PlaySelectedCards(PlayAskedByPlayer);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Dialog()->lbSelect[0]->text(), QStringLiteral("45678"));
    EXPECT_EQ(Dialog()->lbSelect[1]->text(), QStringLiteral("56789"));
    EXPECT_FALSE(Dialog()->lbNext->isVisible());
    EXPECT_FALSE(Dialog()->lbNext->isEnabled());
    EXPECT_EQ(Dialog()->lbCancel->text(), QStringLiteral("取 消"));
    // The table is disabled; the chooser, a window of its own, still takes clicks.
    EXPECT_FALSE(Form().isEnabled());
    EXPECT_EQ(Dialog()->parentWidget(), nullptr);
    EXPECT_TRUE(Dialog()->lbSelect[1]->isEnabled());

    // Choosing 5-9 puts the wild's id 40 last with wild rank 9, then re-enables the table and
    // unloads the chooser.
    Dialog()->lbSelect_Click(1);
    EXPECT_EQ(TakeQueuedBlocks(),
              std::vector<InstructionBlock>{PlayBlock(1, 3, {1, 2, 3, 4, 40}, {9})});
    EXPECT_TRUE(Form().isEnabled());
    EXPECT_FALSE(Form().frmSelect.IsLoaded());
    EXPECT_EQ(g_Seats[0].CardCount, 0);
}

TEST_F(Chooser, FourReadingsOfferAnEmptySecondPage)
{
    // Five wilds and a natural 4 give four readings, which fill page one; the next-page button
    // still shows and leads to an empty page.
    OpenWith({4});
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(Dialog()->lbNext->isVisible());
    EXPECT_EQ(Dialog()->lbNext->text(), QStringLiteral("下一页"));
    Dialog()->lbNext_Click();
    EXPECT_TRUE(ShownRows().empty());
    EXPECT_EQ(Dialog()->lbNext->text(), QStringLiteral("上一页"));
    Dialog()->lbNext_Click();
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3}));
}

// With nine readings, page two shows rows 4 to 8, and row 4 moves 1.2 row heights above row 0.
TEST_F(Chooser, NineReadingsPutPageTwoOneRowHigherAndTenShowOnlyNine)
{
    OpenWith({5, 6, 7});
    ASSERT_EQ(g_nPlayInfoCount, 9);
    ASSERT_NE(Dialog(), nullptr);
    const ImageControl *row0 = Dialog()->lbSelect[0];
    Dialog()->lbNext_Click();
    EXPECT_EQ(ShownRows(), (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(Dialog()->lbSelect[4]->y(), row0->y() - int(1.2 * row0->height()));
    for (int r = 0; r < 9; ++r)
        EXPECT_GE(Dialog()->lbSelect[std::size_t(r)]->text().size(), 8) << r;
    // Closes the chooser and restores the table before the next hand is opened.
    frmSelect_lbCancel_Click();

    // With ten readings, row 4 stays level with row 0, and page two still shows only rows 4 to 8.
    OpenWith({6, 7, 8});
    ASSERT_EQ(g_nPlayInfoCount, 10);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->lbSelect[4]->y(), Dialog()->lbSelect[0]->y());
    Dialog()->lbNext_Click();
    EXPECT_EQ(ShownRows(), (std::vector<int>{4, 5, 6, 7, 8}));
}

// Cancel sends nothing, keeps all five cards raised and re-enables the table, so pressing play
// opens the chooser again.
TEST_F(Chooser, CancelKeepsTheCardsRaisedAndThePlayButtonOpensItAgain)
{
    Deal({Card(8, 4), Card(7, 3), Card(6, 2), Card(5, 1), Card(4, 40, true)});
    Raise({0, 1, 2, 3, 4});
    PlaySelectedCards(PlayAskedByPlayer);
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->lbCancel_Click();
    EXPECT_FALSE(Form().frmSelect.IsLoaded());
    EXPECT_TRUE(Form().isEnabled());
    EXPECT_EQ(RaisedHand().size(), 5u);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_NE(Dialog(), nullptr);
}

// A reading that ties the last straight is refused only after the chooser closes: the notice
// shows, nothing is sent and the table is enabled again.
TEST_F(Chooser, AReadingThatDoesNotBeatShowsTheNoticeAfterTheChooserCloses)
{
    // Following 5-6-7-8-9, the cards 6..9 and a wild card read as 5-9 (row 0, a tie that
    // does not beat) or 6-10.
    g_vLastType = PlayStraight;
    g_nLastCount = 5;
    const std::vector<CardValue> last = {Card(5, 80), Card(6, 81), Card(7, 82), Card(8, 83),
                                         Card(9, 84)};
    std::copy(last.begin(), last.end(), g_LastCards.begin());
    Deal({Card(9, 4), Card(8, 3), Card(7, 2), Card(6, 1), Card(4, 40, true)});
    Raise({0, 1, 2, 3, 4});
    PlaySelectedCards(PlayAskedByPlayer);
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->lbSelect_Click(0);
    EXPECT_FALSE(Form().frmSelect.IsLoaded());
    EXPECT_TRUE(NoticeShown());
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_TRUE(Form().isEnabled());
}

// Reaching zero on the countdown leads for the player. The suggested whole hand has four readings,
// and reading 0 is sent directly instead of through the chooser.
TEST_F(Chooser, ThePlayCountdownPlaysReadingZeroWithoutOpeningTheChooser)
{
    // Five wild cards above a natural 4: the lead suggestion raises the whole hand, which
    // reads four ways.
    std::vector<CardValue> hand;
    for (int k = 0; k < 5; ++k)
        hand.push_back(Card(4, 50 + k, true));
    hand.push_back(Card(4, 1));
    for (int i = 0; i < 6; ++i) {
        g_Seats[0].Cards[std::size_t(i)] = {hand[std::size_t(i)], i};
        LocalCardPicture(i)->move(10 * i, kHandTop);
        LocalCardPicture(i)->show();
    }
    g_Seats[0].CardCount = 6;
    // Picture 0 starts raised; the timeout's own choice must replace this selection.
    LocalCardPicture(0)->move(0, kHandTop - 30); // raised before, lowered by the timeout
    g_bMustAct = true;
    g_bMustLead = true;
    g_nCountdown = 0;
    g_TimerOn[kSlotPlayCountdown] = true;
    g_TimerTicks[kSlotPlayCountdown] = 0;
    // Drives the timer slots; with the countdown at 0, the first tick of the play slot acts.
    Tick(20);
    ASSERT_EQ(g_nPlayInfoCount, 4) << "the suggestion reads several ways";
    EXPECT_FALSE(Form().frmSelect.IsLoaded());
    EXPECT_TRUE(Form().isEnabled());
    const std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    // Six cards, five of them wild; the type and the first wild rank come from reading 0 in
    // g_PlayInfo.
    EXPECT_EQ(sent[0][17], 6);
    EXPECT_EQ(sent[0][16], 5);
    EXPECT_EQ(sent[0][18], g_PlayInfo[0][0]);
    EXPECT_EQ(sent[0][37], g_PlayInfo[0][1]);
    EXPECT_EQ(g_Seats[0].CardCount, 0);
}

// --- Hints ---

TEST_F(Play, HintsCycleThroughTheSinglesThatBeatANine)
{
    // Against a single 9, the hand has three beating singles: the 10 in slot 2, the K in slot 1
    // and the 2 in slot 0. The second 10 is not offered, so four presses cycle 10, K, 2 and then
    // 10 again.
    g_vLastType = PlaySingle;
    g_nLastCount = 1;
    g_LastCards[0] = Card(9, 90);
    Deal({Card(15, 1), Card(13, 2), Card(10, 3), Card(10, 4), Card(9, 5), Card(5, 6)});
    std::vector<std::vector<int>> shown;
    for (int press = 0; press < 4; ++press) {
        // Each hint is read with the previous one lowered, so RaisedHand shows only that hint.
        LowerRaisedHandCards();
        ShowHint();
        shown.push_back(RaisedHand());
    }
    EXPECT_EQ(shown, (std::vector<std::vector<int>>{{2}, {1}, {0}, {2}}));
    EXPECT_EQ(g_nHintCount, 3);
    EXPECT_TRUE(g_bHintDone);
    EXPECT_EQ(g_HintList[0][6], 10);
    EXPECT_TRUE(TakeQueuedBlocks().empty()) << "a hint never plays";
    // The raised hint is accepted by the play button.
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{PlayBlock(0, 1, {3})});
}

// Unlike PassTurn, a hint that finds nothing passes but leaves the earlier trick picture 12 on the
// table. With system sound on, it records no wave event.
TEST_F(Play, AHintThatFindsNothingPassesSilentlyAndLeavesTheTable)
{
    g_vLastType = PlayFour;
    g_nLastCount = 4;
    for (int k = 0; k < 4; ++k)
        g_LastCards[std::size_t(k)] = Card(15, 90 + k);
    Deal({Card(14, 1), Card(5, 2)});
    LocalCardPicture(12)->show();
    g_TrickNow[0][0] = 12;
    g_TrickNow[0][17] = 1;
    g_bSystemSound = true;
    TraceLog sounds;
    ShowHint();
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{PassBlock()});
    EXPECT_TRUE(TurnStopped());
    EXPECT_TRUE(LocalCardPicture(12)->isVisible());
    EXPECT_TRUE(sounds.Events(QStringLiteral("sound"), QStringLiteral("wave")).empty());
}

// Leading, with no last play since SetUp, the hint raises the three 4s rather than the pair of 9.
TEST_F(Play, LeadingTheHintRaisesTheLowestGroup)
{
    Deal({Card(9, 1), Card(9, 2), Card(4, 3), Card(4, 4), Card(4, 5)});
    ShowHint();
    EXPECT_EQ(RaisedHand(), (std::vector<int>{2, 3, 4}));
}

// --- The last card ---

TEST_F(Play, ClicksDuringTheWaitAfterTheLastCardStartNoSecondAction)
{
    Deal({Card(8, 3)});
    Raise({0});
    Form().Operation[2]->show();
    g_nPlaySource = 1;
    int during = 0;
    QTimer::singleShot(100, [&] {
        PassTurn();
        ShowHint();
        PlaySelectedCards(PlayAskedByPlayer);
        during = PlayOperationRunning() ? 1 : 2;
    });
    PlaySelectedCards(PlayAskedByPlayer);
    EXPECT_EQ(during, 1) << "the click came during the wait";
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{PlayBlock(0, 1, {3})});
    EXPECT_FALSE(PlayOperationRunning());
}

// Each run plays one of two cards, leaving one; the alarm flag is expected only when the position
// is 0, at a fixed spot.
TEST_F(Play, TheVexarsPlayLeavingOneCardShowsTheAlarm)
{
    for (int vexar : {0, 1}) {
        SCOPED_TRACE(vexar);
        g_nVexarPos = vexar;
        g_bAlarmGif = false;
        g_bMyTurn = true;
        Deal({Card(8, 3), Card(5, 4)});
        Raise({0});
        PlaySelectedCards(PlayAskedByPlayer);
        // Drains the queued play so the next run starts with an empty queue.
        TakeQueuedBlocks();
        EXPECT_EQ(g_bAlarmGif, vexar == 0);
        if (vexar == 0) {
            EXPECT_EQ(Form().ucAlarm->pos(), QPoint(250, 550));
        }
    }
}

} // namespace
