// The deal (instruction 1) on a laid-out table window: the game state it enters, the hand it
// lays out with its flights, the blocks it refuses; and what arrives while its flights wait with
// the message loop running (lobby requests, the leave choice, a reconnection giving up,
// departures and further blocks), which runs only once the deal has returned.
#include "blocks.h"
#include "connection_test_support.h"

#include "game/connection/dispatcher.h"
#include "game/connection/handler_guard.h"
#include "game/connection/leave_table.h"
#include "game/game_operations.h"
#include "game/handlers/deal_hand.h"
#include "game/input/window_signal_connections.h"
#include "game/lobby_link.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/window_link.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/receive.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "state/connection_state.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/scale.h"
#include "table/dialogs/reconnect_form.h"
#include "table/display/local_card_pictures.h"
#include "table/layout/layout_play_area.h"
#include "table/layout/layout_player_panels.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/table_state.h"
#include "table_server.h"
#include "wait.h"
#include "widget_input.h"

#include <QByteArray>
#include <QDir>
#include <QLabel>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The seat bit the local player holds in these tests; DealBlock addresses it unless told
// otherwise.
constexpr int kLocalSeat = 2;
// Written into each deal so tests can check that g_nThreadNo takes it.
constexpr std::int32_t kThreadNo = 0x0A0B0C0D;

CardValue Card(int rank, int suitBit, int id = 0)
{
    // The id goes in bits 24 to 31, the rank in bits 8 to 15 and the suit bit in the low bits;
    // e.g. Card(5, 8, 1) is 0x01000508.
    return CardValue((std::uint32_t(id) << 24) | (std::uint32_t(rank) << 8) |
                     std::uint32_t(suitBit));
}

// Twelve cards in no order, each with its own id.
std::vector<CardValue> Hand()
{
    // Ids 1 to 12 keep equal ranks apart, such as the two 10s and two 5s, so sorted comparisons
    // see each card.
    return {Card(5, 8, 1),  Card(15, 4, 2),  Card(13, 1, 3), Card(5, 4, 4),
            Card(16, 1, 5), Card(10, 8, 6),  Card(10, 2, 7), Card(3, 1, 8),
            Card(12, 4, 9), Card(14, 8, 10), Card(8, 2, 11), Card(7, 2, 12)};
}

InstructionBlock DealBlock(const std::vector<CardValue> &cards, int seat = kLocalSeat,
                           int count = -1)
{
    InstructionBlock b;
    b[kInstrByte] = InstrDeal;
    b[kSeatByte] = std::uint8_t(seat);
    // A negative count uses the number of cards, so the cases can send a count that does not match
    // the cards written.
    b[kDealCountByte] = std::uint8_t(count < 0 ? int(cards.size()) : count);
    for (std::size_t i = 0; i < cards.size(); ++i)
        WriteLE32(b, kDealFirstCardByte + 4 * int(i), cards[i]);
    WriteLE32(b, kThreadNoByte, kThreadNo);
    return b;
}

InstructionBlock Departure(const QByteArray &account)
{
    InstructionBlock b;
    b[kInstrByte] = InstrPlayerLeft;
    // The account name is written from byte 16; the departure handler matches it against the seat
    // names, e.g. "left" for seat record 1.
    for (int i = 0; i < account.size(); ++i)
        b[16 + i] = std::uint8_t(account[i]);
    return b;
}

class Deal : public TableTest
{
protected:
    void SetUp() override
    {
        // The table is laid out for 1024×768 as a shown window before any deal, and the trace is
        // marked afterwards so layout events do not count.
        TableTest::SetUp();
        MainForm &f = Form();
        f.SizeForScreen({1024, 768});
        LayoutPlayerPanels();
        f.show();
        LayoutPlayArea();
        ResetTable();
        // Seat record 0 is the local player, and record 1 gets a name that the departure blocks
        // can free.
        g_Seats[0].SeatBit = kLocalSeat;
        g_Seats[1].Name = QStringLiteral("left");
        trace_ = TraceLog();
    }

    int ShownHandCards()
    {
        int n = 0;
        for (ImageControl *card : Form().cardImage0)
            n += card->isVisible() ? 1 : 0;
        return n;
    }

    // The last picture traced for a control, 0 when none.
    int LastPicture(const QString &control)
    {
        const auto events = trace_.Events(QStringLiteral("picture"), control);
        // Picture events are kind, control, picture id; value(2) gives 0 when the field is
        // missing.
        return events.empty() ? 0 : events.back().value(2).toInt();
    }

    std::vector<int> Pictures(const QString &control)
    {
        std::vector<int> ids;
        for (const TraceEvent &e : trace_.Events(QStringLiteral("picture"), control))
            ids.push_back(e.value(2).toInt());
        return ids;
    }

    bool Dropped() { return !trace_.Events(QStringLiteral("dropped")).empty(); }

    // Dispatches block from g_MsgIn, as the scheduler does, and runs during() once while the
    // deal waits; the deal has not returned when it runs.
    void DealWith(const InstructionBlock &block, std::function<void()> during, int afterMs = 60)
    {
        // dealing is true only until HandleInstruction returns, so the timer records whether it
        // fired inside the deal's own message loop.
        bool dealing = true;
        ranDuringDeal_ = false;
        // The deal runs the event loop while its flights wait, so this timer fires from inside
        // HandleInstruction; afterMs picks a moment during the flights.
        QTimer::singleShot(afterMs, &Form(), [&, during] {
            ranDuringDeal_ = dealing;
            during();
        });
        // The block goes through g_MsgIn because that is where the scheduler's dispatch reads it
        // from.
        g_MsgIn = block;
        HandleInstruction(g_MsgIn);
        dealing = false;
    }

    // What the table looked like when the clean-up of a way out ran.
    struct AtLeave
    {
        bool ran = false;
        bool bottomCardsShown = false;
        int otherSeatCards = 0;
    };
    void WatchLeave()
    {
        atLeave_ = {};
        g_OnTableCleared = [this] {
            // Only the first clearing is recorded, so a later clean-up cannot overwrite what the
            // first one saw.
            if (atLeave_.ran)
                return;
            atLeave_.ran = true;
            // Visible bottom cards mean the deal reached its end before the table was cleared.
            atLeave_.bottomCardsShown = Form().imgDiPai->isVisible();
            atLeave_.otherSeatCards = g_Seats[1].CardCount;
        };
    }

    // The deal ran to its end before the table was cleared.
    void ExpectLeftAfterTheDeal()
    {
        EXPECT_TRUE(ranDuringDeal_) << "the request came after the deal";
        EXPECT_TRUE(atLeave_.ran) << "the table was not left";
        EXPECT_TRUE(atLeave_.bottomCardsShown) << "the table was left in the middle of the deal";
        // Other seats holding a full hand means the deal counted their cards before the clearing.
        EXPECT_EQ(atLeave_.otherSeatCards, kDealtCards);
        EXPECT_FALSE(g_bInGame) << "the deal set the game running again";
        EXPECT_FALSE(Form().trmMovePai->isActive());
    }

    bool ranDuringDeal_ = false;
    AtLeave atLeave_;
};

// --- The block, as a table of cases ---

struct DealCase
{
    const char *name;
    std::function<InstructionBlock()> block;
    bool game;    // the table enters the game state
    bool dealt;   // the hand is dealt and shown
    bool dropped; // the block is refused with a trace
    // Most cases keep the default; only the unknown-seat case sets 0.
    int localSeat = kLocalSeat;
};

std::vector<CardValue> HandWith(int at, CardValue card)
{
    std::vector<CardValue> cards = Hand();
    // Replaces one card of the usual hand so that each refusal case has exactly one bad card.
    cards[std::size_t(at)] = card;
    return cards;
}

TEST_F(Deal, TheBlockDealsEntersTheGameOrIsRefused)
{
    // A deal for another seat is neither taken nor refused; a count other than twelve enters the
    // game but deals nothing; a bad rank, a suit field of zero, two or four bits, or an unknown
    // local seat refuses the block with a trace.
    const DealCase cases[] = {
        {"twelve cards", [] { return DealBlock(Hand()); }, true, true, false},
        {"another seat", [] { return DealBlock(Hand(), 4); }, false, false, false},
        {"eleven cards", [] { return DealBlock(Hand(), kLocalSeat, 11); }, true, false, false},
        {"thirteen cards", [] { return DealBlock(Hand(), kLocalSeat, 13); }, true, false, false},
        {"count 255", [] { return DealBlock(Hand(), kLocalSeat, 255); }, true, false, false},
        {"a card id of 200", [] { return DealBlock(HandWith(3, Card(9, 4, 200))); }, true, true,
         false},
        {"jokers of each suit",
         [] {
             std::vector<CardValue> cards = Hand();
             for (int s = 0; s < 4; ++s)
                 cards[std::size_t(s)] = Card(16, 1 << s, 90 + s);
             return DealBlock(cards);
         },
         true, true, false},
        {"a rank of 2", [] { return DealBlock(HandWith(0, Card(2, 4))); }, false, false, true},
        {"a rank of 17", [] { return DealBlock(HandWith(11, Card(17, 4))); }, false, false, true},
        {"a rank of 255", [] { return DealBlock(HandWith(5, Card(255, 8))); }, false, false, true},
        {"no suit bit", [] { return DealBlock(HandWith(6, Card(9, 0))); }, false, false, true},
        {"two suit bits", [] { return DealBlock(HandWith(7, Card(9, 3))); }, false, false, true},
        {"suit bits 15", [] { return DealBlock(HandWith(8, Card(9, 15))); }, false, false, true},
        {"the seat unknown yet", [] { return DealBlock(Hand(), 0); }, false, false, true, 0},
    };
    for (const DealCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset table outside the game, so one case's deal cannot carry
        // into the next.
        ResetTable();
        g_bInGame = false;
        g_Seats[0].SeatBit = std::uint8_t(c.localSeat);
        // A hand left on the table: a block that deals nothing leaves it as it is.
        g_Seats[0].CardCount = 5;
        g_Seats[2].CardCount = 3;
        // The ready markers are shown, so hiding OK[1] shows that the game was entered.
        for (ImageControl *marker : Form().OK)
            marker->show();
        trace_ = TraceLog();

        InstructionBlock b = c.block();
        HandleInstruction(b);

        EXPECT_EQ(g_bInGame, c.game);
        EXPECT_EQ(Dropped(), c.dropped);
        // The traced lobby post appears exactly when the game is entered.
        EXPECT_EQ(trace_.Contains(QStringLiteral("\tlobby\tout\t0x467")), c.game);
        EXPECT_EQ(Form().OK[1]->isHidden(), c.game);
        EXPECT_EQ(g_Seats[0].CardCount, c.dealt ? kDealtCards : 5);
        EXPECT_EQ(g_Seats[2].CardCount, c.dealt ? kDealtCards : 3);
        EXPECT_EQ(ShownHandCards(), c.dealt ? kDealtCards : 0);
        // Three cards flown to each of four seats give 12 flight pictures.
        EXPECT_EQ(Pictures(QStringLiteral("imgCardMove")).size(), c.dealt ? 12u : 0u)
            << "one flight to each seat for cards 0, 1 and 2";
        if (c.dealt) {
            // Every slot holds one of the dealt cards, id and all.
            std::vector<CardValue> sent;
            for (int i = 0; i < kDealtCards; ++i)
                sent.push_back(CardValue(ReadLE32(b, kDealFirstCardByte + 4 * i)));
            std::vector<CardValue> held;
            for (int i = 0; i < kDealtCards; ++i)
                held.push_back(g_Seats[0].Cards[std::size_t(i)].Value);
            std::sort(sent.begin(), sent.end());
            std::sort(held.begin(), held.end());
            EXPECT_EQ(held, sent);
        }
    }
}

// --- What the deal leaves on the table ---

TEST_F(Deal, TheHandIsLaidOutSortedWithThePilesTheBottomCardsAndTheGameState)
{
    MainForm &f = Form();
    // Each of these values is set so that the deal's reset of it shows: wealth text, captions,
    // countdown slots, the wild and last-trick flags, the result count, the keep-alive and
    // operation 3.
    isWealthMutiple = 4;
    f.lbwealth->setText(QStringLiteral("4"));
    for (QLabel *caption : f.lbfont)
        caption->show();
    g_TimerOn[kSlotReadyCountdown] = true;
    g_TimerTicks[kSlotReadyCountdown] = 9;
    g_TimerOn[kSlotPlayCountdown] = true;
    g_bWildActive = true;
    g_bLastTrickOK = false;
    ResultCount = 3;
    f.TimerKeepAlive->start();
    f.Operation[3]->show();
    f.Operation[3]->setEnabled(true);

    InstructionBlock b = DealBlock(Hand());
    HandleInstruction(b);

    // The screenshot folder comes from the build; the image is saved for inspection, and the test
    // fails only if saving fails.
    const QString dir = QStringLiteral(MORVASK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QString shot = dir + QStringLiteral("/dealt-hand-1024x768.png");
    ASSERT_TRUE(f.grab().save(shot)) << shot.toStdString();

    // The hand: sorted highest first, each slot drawn into its own picture on the hand line,
    // from left to right 0.22 card widths apart.
    const SeatRecord &hand = g_Seats[0];
    ASSERT_EQ(hand.CardCount, kDealtCards);
    std::vector<int> ranks;
    for (int i = 0; i < kDealtCards; ++i)
        ranks.push_back(CardRank(hand.Cards[std::size_t(i)].Value));
    // Hand() sorted highest first: the rank-16 card, then 15 down to 3, with equal ranks side by
    // side.
    EXPECT_EQ(ranks, (std::vector<int>{16, 15, 14, 13, 12, 10, 10, 8, 7, 5, 5, 3}));
    // Slot 5 is the first of the two 10s, whose suit bits are 8 and 2.
    EXPECT_EQ(CardSuitBit(hand.Cards[5].Value), 8) << "spades before clubs of one rank";
    const int w = f.cardImage0[0]->width();
    for (int i = 0; i < kDealtCards; ++i) {
        SCOPED_TRACE(i);
        const CardSlot &slot = hand.Cards[std::size_t(i)];
        EXPECT_EQ(slot.PicIndex, i);
        ImageControl *card = LocalCardPicture(slot.PicIndex);
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->y(), g_nHandTop);
        // Cards of the joker rank are drawn with picture code 17, all others with their own
        // picture code.
        const int code = CardRank(slot.Value) == kRankJoker ? 17 : CardPicCode(slot.Value);
        EXPECT_EQ(LastPicture(QStringLiteral("cardImage0(%1)").arg(i)), PictureId(g_CardRes, code));
        // With 12 cards the hand starts 1.71 × 90 = 153.9 pixels left of OriginX, and each further
        // card sits 0.22 card widths to the right.
        const float left = float(hand.OriginX) - (12 * 0.11f + 0.39f) * 90 + float(i) * 0.22f * w;
        EXPECT_NEAR(card->x(), left, 0.5);
    }

    // The other seats: twelve cards each, shown as whole face-down hands.
    for (std::size_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(g_Seats[k].CardCount, kDealtCards);
        EXPECT_EQ(g_Seats[k].Cards[11].PicIndex, 11);
    }
    // Each pile gets three pictures in turn as the three rounds of cards fly.
    EXPECT_EQ(Pictures(QStringLiteral("shanImage(0)")), (std::vector<int>{260, 263, 269}));
    EXPECT_EQ(Pictures(QStringLiteral("shanImage(1)")), (std::vector<int>{261, 264, 270}));
    EXPECT_EQ(Pictures(QStringLiteral("shanImage(2)")), (std::vector<int>{262, 265, 271}));
    for (ImageControl *pile : f.shanImage)
        EXPECT_TRUE(pile->isVisible());
    // Three sets of flights: bottom, right, top, left.
    EXPECT_EQ(Pictures(QStringLiteral("imgCardMove")),
              (std::vector<int>{400, 262, 261, 260, 400, 262, 261, 260, 400, 262, 261, 260}));
    EXPECT_TRUE(f.imgCardMove->isHidden());
    EXPECT_FALSE(f.trmMovePai->isActive());
    EXPECT_FALSE(g_bMoveDown || g_bMoveUp || g_bMoveLeft || g_bMoveRight);
    const auto sounds = trace_.Events(QStringLiteral("sound"), QStringLiteral("wave"));
    // One wave sound per round; the first plays sys010.wav, and each sound sets the volume once.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_TRUE(sounds[0].value(2).endsWith(QStringLiteral("sys010.wav")));
    EXPECT_EQ(trace_.Events(QStringLiteral("sound"), QStringLiteral("volume")).size(), 3u);

    // The deck gives way to the bottom cards; the local pile is gone again.
    EXPECT_TRUE(f.imgFaPai->isHidden());
    EXPECT_TRUE(f.imgMyPaiBei->isHidden());
    EXPECT_EQ(LastPicture(QStringLiteral("imgMyPaiBei")), 400);
    EXPECT_TRUE(f.imgDiPai->isVisible());
    EXPECT_EQ(f.imgDiPai->pos(), f.imgFaPai->pos());
    EXPECT_EQ(LastPicture(QStringLiteral("imgDiPai")), 400);

    // The game state.
    EXPECT_TRUE(g_bInGame);
    EXPECT_FALSE(g_bCanPlay);
    EXPECT_TRUE(g_bNewGamePending);
    EXPECT_FALSE(g_bWildActive);
    EXPECT_TRUE(g_bLastTrickOK);
    // The deal leaves the table waiting for a new game, with button 2 down and the thread number
    // taken.
    EXPECT_TRUE(g_ButtonDown[2]);
    EXPECT_EQ(g_nThreadNo, kThreadNo);
    EXPECT_EQ(g_sWealthText, QStringLiteral("4"));
    EXPECT_EQ(ResultCount, 0);
    EXPECT_FALSE(g_TimerOn[kSlotReadyCountdown]);
    EXPECT_EQ(g_TimerTicks[kSlotReadyCountdown], 0);
    EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
    EXPECT_FALSE(f.TimerKeepAlive->isActive());
    for (QLabel *caption : f.lbfont)
        EXPECT_TRUE(caption->isHidden());
    // With no game counted yet, the score totals are blanked; the next test keeps them once
    // g_juNum is set.
    for (QLabel *total : f.Hero->sunScore)
        EXPECT_EQ(total->text(), QStringLiteral(" "));
    EXPECT_TRUE(f.Operation[3]->isHidden());
    EXPECT_FALSE(f.Operation[3]->isEnabled());
    // Only operations 4 and 5 remain shown and usable after the deal.
    for (const std::size_t i : {4u, 5u}) {
        EXPECT_TRUE(f.Operation[i]->isVisible());
        EXPECT_TRUE(f.Operation[i]->isEnabled());
    }
}

TEST_F(Deal, WithoutAWealthMultipleOrSoundTheTextIsOneAndTheDealIsSilent)
{
    // Sound is off for the deal only and restored before the checks, since the reset of globals
    // does not touch it.
    g_bSystemSound = false;
    // A non-zero game count keeps the score total that was already shown.
    g_juNum = 2;
    Form().Hero->sunScore[0]->setText(QStringLiteral("120"));
    InstructionBlock b = DealBlock(Hand());
    HandleInstruction(b);
    g_bSystemSound = true;
    // With no wealth multiple the text falls back to "1".
    EXPECT_EQ(g_sWealthText, QStringLiteral("1"));
    EXPECT_TRUE(trace_.Events(QStringLiteral("sound")).empty());
    EXPECT_EQ(Form().Hero->sunScore[0]->text(), QStringLiteral("120")) << "a game was played";
    EXPECT_EQ(g_Seats[0].CardCount, kDealtCards);
}

TEST_F(Deal, OnASmallScreenThePilesAreStretched)
{
    MainForm &f = Form();
    // The 800×600 layout is built before the deal, then piles are checked for stretching to
    // 117×117.
    f.SizeForScreen({800, 600});
    LayoutPlayerPanels();
    LayoutPlayArea();
    ResetTable();
    InstructionBlock b = DealBlock(Hand());
    HandleInstruction(b);
    for (ImageControl *pile : f.shanImage) {
        EXPECT_TRUE(pile->Stretch());
        EXPECT_EQ(pile->size(), QSize(117, 117));
    }
    EXPECT_EQ(ShownHandCards(), kDealtCards);
    const QString dir = QStringLiteral(MORVASK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(f.grab().save(dir + QStringLiteral("/dealt-hand-800x600.png")));
}

TEST_F(Deal, AMinimisedTableComesBackUnlessAwayModeRuns)
{
    for (const bool away : {false, true}) {
        SCOPED_TRACE(away);
        Form().showMinimized();
        // In away mode a minimised table stays down; otherwise it comes back and sends the lobby a
        // system command.
        g_bHiddenAuto = away;
        Lobby().Clear();
        // A count of 11 enters the game without dealing, which is enough to raise the window.
        InstructionBlock b = DealBlock(Hand(), kLocalSeat, 11);
        HandleInstruction(b);
        EXPECT_EQ(Form().isMinimized(), away);
        // Sync waits for posts still on their way before the count is read.
        ASSERT_TRUE(Lobby().Sync());
        EXPECT_EQ(Lobby().Count(platform::kWmSysCommand, true) > 0, !away)
            << "the lobby goes down when the table comes back";
        // Restores the window so the next round starts from a normal state.
        Form().showNormal();
    }
}

TEST_F(Deal, TheLeaveConfirmationCloses)
{
    // An open leave confirmation must be closed by the deal even when nothing is dealt.
    Form().frmExit.Load()->show();
    InstructionBlock b = DealBlock(Hand(), kLocalSeat, 11);
    HandleInstruction(b);
    EXPECT_FALSE(Form().frmExit.IsLoaded());
}

// --- Overtaken while the cards fly ---

class DealOvertaken : public Deal
{
protected:
    void SetUp() override
    {
        Deal::SetUp();
        // A real loopback server and a logged-in link with the send, receive and link-watch slots
        // on, as in a live game.
        ASSERT_TRUE(server_.Listen());
        ASSERT_TRUE(ConnectTo(server_));
        g_bLoggedIn = true;
        g_bCanReconnect = true;
        for (int k : {kSlotSend, kSlotReceive, kSlotLinkWatch})
            g_TimerOn[std::size_t(k)] = true;
        g_bNewGamePending = false;
        // The deal itself must not clear the table, so the hook records only clearings that come
        // from the event under test.
        WatchLeave();
    }

    peers::TableServer server_;
};

// The cards appear one by one with the window's events served between them, so the player may
// raise one before the hand is sorted. The sort moves the values between the pictures: a card
// still raised then would stand for another one, and the play would send that one.
TEST_F(DealOvertaken, ACardRaisedWhileTheHandIsLaidOutIsLoweredForTheSort)
{
    // Window signals are connected so the click reaches the card's handler.
    ConnectWindowSignals(Form());
    std::optional<CardValue> raised;
    QTimer poll;
    poll.setInterval(1);
    // The poll fires inside the deal's message loop; it clicks card 0 once it is shown and before
    // the bottom cards appear, that is before the sort.
    QObject::connect(&poll, &QTimer::timeout, &Form(), [&] {
        ImageControl *first = Form().cardImage0[0];
        if (raised || !first->isVisible() || Form().imgDiPai->isVisible())
            return;
        Click(first); // shows card 0 of the block until the sort
        // A card raised above the hand line counts; its value is taken before the sort moves the
        // values.
        if (first->y() < g_nHandTop)
            raised = g_Seats[0].Cards[0].Value;
    });
    poll.start();
    g_MsgIn = DealBlock(Hand());
    HandleInstruction(g_MsgIn);
    poll.stop();
    ASSERT_TRUE(raised) << "no card was raised while the hand was laid out";
    ASSERT_NE(g_Seats[0].Cards[0].Value, *raised) << "the sort left the card in its picture";

    // A raised picture shows the card the player raised, or nothing is raised.
    for (int s = 0; s < g_Seats[0].CardCount; ++s) {
        const CardSlot &slot = g_Seats[0].Cards[std::size_t(s)];
        if (LocalCardPicture(slot.PicIndex)->y() < g_nHandTop) {
            EXPECT_EQ(slot.Value, *raised) << "slot " << s;
        }
    }

    // The player leads and presses play: nothing but the raised card may leave.
    InstructionBlock lead = FromBytes(peers::PlayReport(8, kLocalSeat, 0, 1));
    HandleInstruction(lead);
    ASSERT_TRUE(Form().Operation[0]->isVisible());
    Click(Form().Operation[0]);
    // Every queued block must be a play of one card whose id, at byte 20, is that of the raised
    // card.
    for (const InstructionBlock &b : TakeQueuedBlocks()) {
        ASSERT_EQ(b[kInstrByte], InstrPlay);
        ASSERT_EQ(b[17], 1);
        EXPECT_EQ(b[20], CardId(*raised)) << "the play sends another card than the one raised";
    }
}

TEST_F(DealOvertaken, TheLobbysLeaveRequestLeavesOnceTheDealHasReturned)
{
    // The lobby's leave request arrives while the flights wait; it is traced as deferred and
    // carried out only once the deal returns.
    DealWith(DealBlock(Hand()), [] { TableWndProc(kLobbyLeaveRequest, 0, 0); });
    ExpectLeftAfterTheDeal();
    EXPECT_TRUE(trace_.Contains(QStringLiteral("\tdeferred\tlobby leave request")));
    // Leaving sends the ready block, closes the socket, stops the receive slot and minimises the
    // window.
    EXPECT_TRUE(server_.WaitForInstruction(InstrReady, 3000)) << "the leave block";
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
    EXPECT_FALSE(g_TimerOn[kSlotReceive]);
    EXPECT_TRUE(Form().isMinimized());
}

TEST_F(DealOvertaken, TheLobbysCloseRequestIsAnsweredForTheGameTheDealStarted)
{
    Lobby().Clear();
    // Unlike a leave, the close request is answered at once, from inside the deal, with the game
    // shown as running; the table stays and the link stays up.
    DealWith(DealBlock(Hand()), [] { TableWndProc(kLobbyCloseRequest, 0, 0); });
    EXPECT_TRUE(ranDuringDeal_);
    ASSERT_TRUE(Lobby().Sync());
    EXPECT_EQ(Lobby().Count(kLobbyGameRunning), 1);
    EXPECT_EQ(Lobby().Count(kLobbyTableClosed), 0);
    EXPECT_FALSE(atLeave_.ran);
    EXPECT_TRUE(g_bInGame);
    EXPECT_EQ(Form().Winsock1->State(), platform::sckConnected);
}

TEST_F(DealOvertaken, TheExitConfirmationsLeaveRunsAfterTheDeal)
{
    // The exit dialog's leave choice is deferred the same way as the lobby's request.
    DealWith(DealBlock(Hand()), [this] { emit Form().ExitLeaveChosen(); });
    ExpectLeftAfterTheDeal();
    // The whole table is cleared after the deal: nothing of the hand stays in view.
    EXPECT_EQ(ShownHandCards(), 0);
    EXPECT_TRUE(Form().Operation[4]->isHidden());
    EXPECT_EQ(g_Seats[0].CardCount, 0);
}

TEST_F(DealOvertaken, AReconnectionThatGivesUpClearsTheTableAfterTheDeal)
{
    // The link is dropped and the reconnect dialog is set so that its next count tick gives up.
    server_.DropLink();
    ASSERT_TRUE(
        peers::WaitUntil([&] { return Form().Winsock1->State() != platform::sckConnected; }, 3000));
    ReconnectForm *worker = Form().frmReconnect.Load();
    // Only the count timer runs, every 10 ms, so it fires several times during the flights.
    worker->TimerReconnect->stop();
    // 21 tries so the next attempt gives up.
    g_nReconnectTries = 21; // the next attempt gives up
    worker->TimerCount->start(10);

    DealWith(DealBlock(Hand()), [] {});
    ExpectLeftAfterTheDeal();
    EXPECT_TRUE(trace_.Contains(QStringLiteral("\tdeferred\treconnection tick")));
    // Repeated firings while the deal waits must leave one deferred tick, not one each.
    EXPECT_EQ(trace_.Events(QStringLiteral("deferred")).size(), 1u)
        << "the timer firing again while the deal waits queues no second tick";
    EXPECT_EQ(ShownHandCards(), 0);
    EXPECT_TRUE(Form().Operation[4]->isHidden());
    EXPECT_TRUE(Form().frmOtherExit.IsLoaded()) << "the give-up notice";
}

TEST_F(DealOvertaken, ADroppedLinkIsSeenByTheLinkWatchAfterTheDeal)
{
    // A drop during the deal does not clear the table; the hand and operation 4 remain.
    DealWith(DealBlock(Hand()), [this] { server_.DropLink(); });
    EXPECT_TRUE(ranDuringDeal_);
    EXPECT_EQ(ShownHandCards(), kDealtCards);
    EXPECT_TRUE(Form().Operation[4]->isVisible());
    ASSERT_TRUE(
        peers::WaitUntil([&] { return Form().Winsock1->State() != platform::sckConnected; }, 3000));
    // One tick after the deal lets the link watch notice the closed socket, load the reconnect
    // dialog and mark the player logged out.
    Tick();
    EXPECT_TRUE(Form().frmReconnect.IsLoaded());
    EXPECT_FALSE(g_bLoggedIn);
    EXPECT_FALSE(atLeave_.ran);
}

TEST_F(DealOvertaken, ADepartureDispatchedMeanwhileResetsTheTableAfterTheDeal)
{
    // A departure dispatched inside the deal is traced as a deferred block 21 and runs after it:
    // the seat is freed, the table reset and the ready countdown started.
    g_bNewGamePending = true;
    DealWith(DealBlock(Hand()), [] {
        InstructionBlock left = Departure("left");
        HandleInstruction(left);
    });
    EXPECT_TRUE(ranDuringDeal_);
    EXPECT_TRUE(trace_.Contains(QStringLiteral("\tdeferred\tblock 21")));
    // The departure ran last: the seat is free, the table reset and the ready countdown on.
    EXPECT_TRUE(g_Seats[1].Name.isEmpty());
    EXPECT_EQ(ShownHandCards(), 0);
    EXPECT_EQ(g_Seats[0].CardCount, 0);
    EXPECT_EQ(g_Seats[3].CardCount, 0);
    EXPECT_TRUE(Form().Operation[4]->isHidden());
    EXPECT_FALSE(g_bInGame);
    EXPECT_TRUE(g_TimerOn[kSlotReadyCountdown]);
}

TEST_F(DealOvertaken, BlocksArrivingMeanwhileWaitInTheRingAndLeaveTheDealsBlockAlone)
{
    const std::vector<CardValue> cards = Hand();
    bool waitingDuringDeal = false;
    DealWith(DealBlock(cards), [&] {
        // Two blocks arrive and the scheduler ticks while the deal waits.
        InstructionBlock next = Departure("left");
        InstructionBlock other = DealBlock(std::vector<CardValue>(12, Card(9, 1)));
        ReceiveArrival(Bytes(next) + Bytes(other));
        Tick(4);
        // The ticks during the deal leave the arrivals waiting in the receive ring.
        waitingDuringDeal = ReceivedBlockWaiting();
    });
    EXPECT_TRUE(ranDuringDeal_);
    EXPECT_TRUE(waitingDuringDeal) << "a tick dispatched a block inside the deal";
    // The deal read its own block to the end.
    std::vector<CardValue> held;
    for (int i = 0; i < kDealtCards; ++i)
        held.push_back(g_Seats[0].Cards[std::size_t(i)].Value);
    std::vector<CardValue> sent = cards;
    std::sort(held.begin(), held.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(held, sent);
    // Seat 1 still named shows that the departure was not dispatched during the deal.
    EXPECT_FALSE(g_Seats[1].Name.isEmpty());
    // The next ticks hand the departure over.
    Tick(2);
    EXPECT_TRUE(g_Seats[1].Name.isEmpty());
}

// A way out once the deck and the local face-down pile are up takes them with the table.
TEST_F(DealOvertaken, AWayOutTakesTheDeckAndTheFaceDownPile)
{
    bool left = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &Form(), [&] {
        // Clears the table once while both the deck and the local face-down pile are up, in the
        // middle of the deal.
        if (!left && Form().imgMyPaiBei->isVisible() && Form().imgFaPai->isVisible()) {
            left = true;
            ClearTableAfterLeave();
        }
    });
    poll.start();
    g_MsgIn = DealBlock(Hand());
    HandleInstruction(g_MsgIn);
    ASSERT_TRUE(left);
    EXPECT_TRUE(Form().imgFaPai->isHidden());
    EXPECT_TRUE(Form().imgMyPaiBei->isHidden());
}

TEST_F(DealOvertaken, AClearingThatCouldNotWaitStopsTheDealWhereItIs)
{
    // Calling the clean-up directly, not through a deferred request, clears at once; the deal then
    // stops without showing bottom cards, flights or the last-trick button, and the other seats
    // never reach a full hand.
    DealWith(DealBlock(Hand()), [] { ClearTableAfterLeave(); });
    EXPECT_TRUE(ranDuringDeal_);
    EXPECT_TRUE(atLeave_.ran);
    EXPECT_FALSE(atLeave_.bottomCardsShown);
    EXPECT_FALSE(g_bInGame);
    // Nothing after the clearing: no bottom cards, no last-trick button, no flying card.
    EXPECT_EQ(LastPicture(QStringLiteral("imgDiPai")), 0);
    EXPECT_TRUE(Form().imgDiPai->isHidden());
    EXPECT_TRUE(Form().Operation[4]->isHidden());
    EXPECT_TRUE(Form().imgCardMove->isHidden());
    EXPECT_FALSE(Form().trmMovePai->isActive());
    EXPECT_FALSE(g_bMoveDown || g_bMoveUp || g_bMoveLeft || g_bMoveRight);
    EXPECT_NE(g_Seats[1].CardCount, kDealtCards);
}

} // namespace
