// The play reports on a real, laid-out table window with a live loopback link: every seat's
// plays and passes drawn, the play to beat, bombs with their list, multiplier, animation and
// voice, the cards-left warnings, the turn handed on with its clock and countdown, the local
// turn's buttons, nothing sent out of turn, and reports that do not fit left unread.
#include "connection_test_support.h"

#include "anigif/uc_ani_gif.h"
#include "blocks.h"
#include "game/connection/dispatcher.h"
#include "game/connection/leave_table.h"
#include "game/input/window_signal_connections.h"
#include "game/input/window_signal_connections_input.h"
#include "game/lobby_link.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "protocol/instruction_block.h"
#include "protocol/timer_slots.h"
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "state/turn_plays.h"
#include "state/whisper_state.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/dialogs/select_form.h"
#include "table/display/local_card_pictures.h"
#include "table/layout/layout_play_area.h"
#include "table/layout/layout_player_panels.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"
#include "table/table_input.h"
#include "table_server.h"
#include "wait.h"
#include "widget_input.h"

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLatin1Char>
#include <QMouseEvent>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The local seat is bit 2; seen from it bit 4 sits left, 8 on top and 1 right.
constexpr int kLocal = 2;
constexpr int kLeft = 4;
constexpr int kTop = 8;
constexpr int kRight = 1;
// The y of the local hand line. DealLocal puts every hand picture there and lifts a raised one by
// a fifth of its height, so a slot counts as raised exactly when its picture's y is less than this
// value.
constexpr int kHandTop = 565;

// Packs a card word: the id in the top byte, bit 16 for a wild card, the rank in bits 8 to 15, the
// rank a wild card stands for in bits 4 to 7, and the suit bit in the low nibble. Example:
// Card(14, 8) is 0x0E08, and Card(7, 2, 41, true, 9) is 41 << 24 | 0x10000 | 0x0700 | 0x90 | 2.
std::uint32_t Card(int rank, int suitBit, int id = 0, bool wild = false, int standsFor = 0)
{
    return std::uint32_t(id) << 24 | (wild ? 1u << 16 : 0u) | std::uint32_t(rank) << 8 |
           std::uint32_t(standsFor) << 4 | std::uint32_t(suitBit);
}

InstructionBlock Block(const QByteArray &bytes)
{
    return FromBytes(bytes);
}

// Turns a seat bit into the panel index the table keeps per seat, used for g_Seats, g_TrickNow,
// g_NextPic, CardPicture and Speak: left 1, top 2, right 3. Any other bit, the local one included,
// falls through to 0.
int Position(int seatBit)
{
    return seatBit == kLeft ? 1 : seatBit == kTop ? 2 : seatBit == kRight ? 3 : 0;
}

// Shared fixture: a loopback server and connection, the table window laid out and shown at the
// size Screen gives, and the game globals set so the local seat is in a running hand. The trace is
// emptied at the end of SetUp, so the helpers below see only what a test causes.
class PlayReport : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        ASSERT_TRUE(server_.Listen());
        ASSERT_TRUE(ConnectTo(server_));
        MainForm &f = Form();
        ConnectWindowSignals(f);
        SetSoundPaths();
        // The window is sized from Screen() before any layout is done, which is how SmallScreen
        // gets the 0.78125 scale its tests check.
        f.SizeForScreen(Screen());
        InitPictureIds();
        LayoutPlayerPanels();
        f.show();
        LayoutPlayArea();
        ResetTable();
        g_bLoggedIn = true;
        g_bInGame = true;
        g_bSystemSound = true;
        // The local seat's bit matches kLocal, and the Vexar sits at position 1, the left seat.
        g_Seats[0].SeatBit = kLocal;
        g_nVexarPos = 1;
        // The Vexar holds 17 cards and each other seat 12, with slot i pointing at picture i.
        // These counts fix the cards-left checks: the Vexar's 16-card play leaves 1, which draws
        // the alarm bubble, while the top seat's twelve-card straight leaves 0, which draws none.
        for (int p = 1; p <= 3; ++p) {
            SeatRecord &seat = g_Seats[std::size_t(p)];
            seat.CardCount = p == g_nVexarPos ? 17 : 12;
            for (int i = 0; i < 17; ++i)
                seat.Cards[std::size_t(i)] = {0, i};
        }
        // No play to beat and no cards in it, so the first report of a test opens the trick.
        g_vLastType = PlayNone;
        g_nLastCount = 0;
        g_LastCards = {};
        // The hint state starts non-zero so that the local-turn test can see a turn reset it to 0,
        // 0 and false.
        g_nHintCount = 3;
        g_nHintNext = 2;
        g_bHintDone = true;
        // No alarm is pending and no seat is speaking; OtherSeatPlay reads g_nSpeakSeat back as
        // the playing seat's position.
        g_bAlarmGif = false;
        g_nSpeakSeat = 0;
        // The waits with the message loop running pass on a clock twenty times as fast, unless
        // a test watches what happens during them.
        clock_.start();
        // The code's tick count starts at 1000 and runs clockSpeed_ times as fast as real time, so
        // at the default of 20 a 1000 ms wait in a report is over after 50 real ms. The lambda
        // reads clockSpeed_ on each call, so WhileWaiting can slow the clock after SetUp.
        platform::SetTickSourceForTesting(
            [this] { return std::uint32_t(1000 + clockSpeed_ * clock_.elapsed()); });
        // Drops the traces of the layout and reset above, so PicturesOf, SoundCount and Contains
        // count only what the test itself causes.
        trace_ = TraceLog();
    }
    void TearDown() override
    {
        // The tick source captures this fixture, so it is removed before the fixture goes away;
        // the code then reads the real clock again.
        platform::SetTickSourceForTesting(nullptr);
        TableTest::TearDown();
    }

    // The screen the window is sized for. SmallScreen overrides it with 800 x 600, which gives the
    // scale of 800 / 1024 = 0.78125.
    virtual platform::ScreenSize Screen() const { return {1024, 768}; }

    // Decodes the bytes and hands the block straight to HandleInstruction, as if it had arrived.
    // Nothing passes through the socket, so the report runs to its end, waits included, before
    // Report returns.
    void Report(const QByteArray &bytes)
    {
        InstructionBlock msg = Block(bytes);
        HandleInstruction(msg);
    }

    // The ids loaded into the control named `name` since the trace was marked.
    std::vector<int> PicturesOf(const QString &name) const
    {
        std::vector<int> ids;
        for (const TraceEvent &e : trace_.Events(QStringLiteral("picture")))
            if (e.size() >= 3 && e[1] == name)
                ids.push_back(e[2].toInt());
        return ids;
    }
    // Counts the "sound" events of one operation ("wave" or "effect" here) whose field 2 names the
    // file, since the trace was last emptied. A test that wants only its own report's sounds
    // empties trace_ first.
    int SoundCount(const QString &operation, const QString &file) const
    {
        int n = 0;
        for (const TraceEvent &e : trace_.Events(QStringLiteral("sound"), operation))
            n += e.size() >= 3 && e[2] == file ? 1 : 0;
        return n;
    }
    // A button the player can press must be both shown and enabled. In these tests Operation[0]
    // plays the raised cards, [1] hints, [2] passes and [4] opens the last-trick view.
    bool OpButtonUsable(int k)
    {
        return Form().Operation[std::size_t(k)]->isVisible() &&
               Form().Operation[std::size_t(k)]->isEnabled();
    }
    // The local hand, slot i shown by cardImage0(i) on the hand line, with `raised` raised.
    void DealLocal(const std::vector<std::uint32_t> &cards, std::vector<int> raised = {})
    {
        // Fixing g_nHandTop ties the code's hand line to kHandTop. Slot i gets the card's value
        // with picture i and is placed 20 px right of slot i - 1, starting at x = 100; only the y
        // matters to the raise check.
        g_nHandTop = kHandTop;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            g_Seats[0].Cards[i] = {CardValue(cards[i]), int(i)};
            ImageControl *p = LocalCardPicture(int(i));
            p->move(100 + 20 * int(i), kHandTop);
            p->show();
        }
        // The count is set to the dealt cards; the slots past it keep what SetUp put there.
        g_Seats[0].CardCount = int(cards.size());
        // A raised slot moves up by a fifth of its picture's height. PlayLocal and
        // AResultEndsAnOpenPlayTurn use the same offset to mark cards to play.
        for (int s : raised) {
            ImageControl *p = LocalCardPicture(s);
            p->move(p->x(), kHandTop - p->height() / 5);
        }
    }
    // Runs `probe` again and again while a report waits, on the real time of the event loop;
    // the waits then take a quarter of their time or more, so the probe surely runs in each.
    void WhileWaiting(std::function<void()> probe, int clockSpeed = 4)
    {
        // The clock drops from 20 to clockSpeed: 4 by default, or 1 where the 80 ms bomb wait must
        // be caught. At 4 a 1000 ms wait lasts 250 real ms, and the 2 ms probe fires many times in
        // it. The timer fires only while some wait spins the event loop, and the slower clock
        // holds until TearDown.
        clockSpeed_ = clockSpeed;
        probe_ = std::make_unique<QTimer>();
        probe_->setInterval(2);
        // The timer is also the connection's context, so resetting probe_ stops the timer and
        // drops the probe with it.
        QObject::connect(probe_.get(), &QTimer::timeout, probe_.get(), std::move(probe));
        probe_->start();
    }

    // The loopback peer the client connects to in SetUp; ReceivedBlocks reads what reached it.
    peers::TableServer server_;
    // Real time since SetUp, the base of the test's tick source.
    QElapsedTimer clock_;
    // How many code milliseconds pass per real one; 20 until WhileWaiting changes it.
    int clockSpeed_ = 20;
    // The probe timer of WhileWaiting; null while no probe runs.
    std::unique_ptr<QTimer> probe_;
};

// --- Plays of every type by every seat ---

struct PlayCase
{
    // The parameter name, also printed by PrintTo.
    std::string name;
    int seat;
    // The play type byte of the report; 8 and 9 are the bombs in these tests.
    int type;
    std::vector<std::uint32_t> cards;
    std::vector<int> faces; // the picture ids drawn, in play order
    double firstLeft;       // where the first card lies; each further one 0.22 * 80 on
    // The y of every card of the seat's play: 195 for the top seat and 300 for the side seats.
    int top;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const PlayCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds cards of the given ranks with suits cycling 1, 2, 4, 8 and ids counting up from 30, so
// cards of equal rank differ in suit and id. Example: Ranks({5, 5, 5}) gives Card(5, 1, 30),
// Card(5, 2, 31) and Card(5, 4, 32).
std::vector<std::uint32_t> Ranks(std::initializer_list<int> ranks)
{
    std::vector<std::uint32_t> out;
    int suit = 0;
    for (int r : ranks)
        out.push_back(Card(r, 1 << (suit++ % 4), 30 + int(out.size())));
    return out;
}

// The picture id of each card face. Suit bits 8, 4, 2 and anything else pick rows 3, 2, 1 and 0 of
// 16 faces, and the rank is added. Example: Card(14, 8) is 3 * 16 + 14 = 62 and Card(9, 4) is 41.
// A wild card shows its own rank, not the one it stands for, so Card(7, 2, 41, true, 9) is 23.
std::vector<int> Faces(const std::vector<std::uint32_t> &cards)
{
    std::vector<int> out;
    for (std::uint32_t c : cards) {
        const int rank = int(c >> 8 & 0xFF);
        const int suit = int(c & 15);
        const int index = suit == 8 ? 3 : suit == 4 ? 2 : suit == 2 ? 1 : 0;
        // Every joker shows the one joker face.
        out.push_back(rank == 16 ? 17 : index * 16 + rank);
    }
    return out;
}

// The top comes from the seat alone, and the faces are worked out before the cards are moved into
// the case.
PlayCase Case(std::string name, int seat, int type, std::vector<std::uint32_t> cards,
              double firstLeft)
{
    const int top = seat == kTop ? 195 : 300;
    std::vector<int> faces = Faces(cards);
    return {std::move(name), seat, type, std::move(cards), std::move(faces), firstLeft, top};
}

// The cases cover the three other seats, a wild card, a joker, both bomb types and the longest
// plays. Example: the six-card pair run gives (0.11 * 6 + 0.39) * 90 = 94.5, plus the left fan's
// origin of 155. The Vexar's sixteen-card run leaves it one card.
std::vector<PlayCase> PlayCases()
{
    // (0.11 n + 0.39) * 90 + the fan origin for n cards of that seat.
    return {
        Case("SingleByTheLeft", kLeft, 1, {Card(14, 8)}, 45 + 165),
        Case("PairWithAWildCardByTheTop", kTop, 2, {Card(9, 4), Card(7, 2, 41, true, 9)},
             54.9 + 420),
        Case("JokerByTheRight", kRight, 1, {Card(16, 4)}, 45 + 625),
        Case("StraightByTheRight", kRight, 3, Ranks({7, 6, 5, 4, 3}), 84.6 + 625),
        Case("PairRunByTheLeft", kLeft, 4, Ranks({5, 5, 4, 4, 3, 3}), 94.5 + 155),
        Case("TripleRunByTheTop", kTop, 5, Ranks({4, 4, 4, 3, 3, 3}), 94.5 + 320),
        Case("TripleByTheRight", kRight, 6, Ranks({5, 5, 5}), 64.8 + 625),
        Case("TriplesWithSinglesByTheLeft", kLeft, 7, Ranks({4, 4, 4, 3, 3, 3, 13, 9}),
             114.3 + 155),
        Case("HighTripleByTheTop", kTop, 8, Ranks({11, 11, 11}), 64.8 + 380),
        Case("FourByTheRight", kRight, 9, Ranks({5, 5, 5, 5}), 74.7 + 625),
        Case("TwelveCardStraightByTheTop", kTop, 3,
             Ranks({14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}), 153.9 + 275),
        Case("SixteenCardsByTheVexar", kLeft, 4,
             Ranks({10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3}), 193.5 + 100),
    };
}

class OtherSeatPlay : public PlayReport, public testing::WithParamInterface<PlayCase>
{};

// Checks the whole effect of one play by another seat: the play to beat, the seat's trick row and
// next picture, its card count, each card's picture, place and size, the play sound, the speaking
// seat, the bubbles and the bomb count.
TEST_P(OtherSeatPlay, IsDrawnAndBecomesThePlayToBeat)
{
    const PlayCase &c = GetParam();
    const int p = Position(c.seat);
    const int n = int(c.cards.size());
    // Read before the report, so that the drop by n and the cards-left bubble follow from SetUp's
    // counts.
    const int before = g_Seats[std::size_t(p)].CardCount;
    // The arguments, as these tests use them: the acting seat, the seat to act next, the action (2
    // a play, 1 a pass, 0 neither), a trick flag (0 within a trick, 1 for a new one, 10 for a
    // trick's end), the type and the cards. Here the local seat acts next.
    Report(peers::PlayReport(c.seat, kLocal, 2, 0, c.type, c.cards));

    EXPECT_EQ(g_vLastType, c.type);
    EXPECT_EQ(g_nLastCount, n);
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(std::uint32_t(g_LastCards[std::size_t(k)]), c.cards[std::size_t(k)]) << k;
    // A trick row holds the picture index of each card in slots 0 to 16 and the card count in slot
    // 17.
    const auto &row = g_TrickNow[std::size_t(p)];
    EXPECT_EQ(row[17], n);
    EXPECT_EQ(g_NextPic[std::size_t(p)], n);
    EXPECT_EQ(g_Seats[std::size_t(p)].CardCount, before - n);

    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        // A seat's first play on a fresh table starts at picture 0, so card k uses picture k.
        EXPECT_EQ(row[std::size_t(k)], k);
        const QString name = QStringLiteral("cardImage%1(%2)").arg(p).arg(k);
        EXPECT_EQ(PicturesOf(name), std::vector<int>{c.faces[std::size_t(k)]});
        const ImageControl *card = Form().CardPicture(p, k);
        EXPECT_TRUE(card->isVisible());
        // Each further card lies 0.22 * 80 = 17.6 px to the right, with 1 px allowed for rounding.
        EXPECT_NEAR(card->x(), c.firstLeft + k * 0.22 * 80, 1.0);
        EXPECT_EQ(card->y(), c.top);
        EXPECT_EQ(card->size(), QSize(80, 108));
        EXPECT_TRUE(card->Stretch());
    }
    // The picture after the play is either absent or hidden, so no older card shows beside the
    // play.
    EXPECT_FALSE(Form().CardPicture(p, n) && Form().CardPicture(p, n)->isVisible());
    EXPECT_EQ(SoundCount(QStringLiteral("wave"), QStringLiteral("\\..\\common\\kest\\sys070.wav")),
              1);
    EXPECT_EQ(g_nSpeakSeat, p);
    // Types 8 and 9 are the bombs. Bubbles load in order: the bomb bubble 216 + 4p first, then the
    // alarm bubble 217 + 4p. Example: the Vexar's sixteen cards leave one card, so Speak(1) loads
    // only 221.
    const bool bomb = c.type == 8 || c.type == 9;
    std::vector<int> bubbles;
    if (bomb)
        bubbles.push_back(216 + 4 * p);
    if (before - n >= 1 && before - n <= 2)
        bubbles.push_back(217 + 4 * p); // the alarm bubble of a seat down to one or two cards
    EXPECT_EQ(PicturesOf(QStringLiteral("Speak(%1)").arg(p)), bubbles);
    // g_Bombs[0] counts the hand's bombs, so one bomb makes it 1.
    EXPECT_EQ(g_Bombs[0], bomb ? 1 : 0);
}

// Each instance takes its case's name, as in
// Plays/OtherSeatPlay.IsDrawnAndBecomesThePlayToBeat/SingleByTheLeft.
INSTANTIATE_TEST_SUITE_P(Plays, OtherSeatPlay, testing::ValuesIn(PlayCases()),
                         [](const testing::TestParamInfo<PlayCase> &info) {
                             return info.param.name;
                         });

TEST_F(PlayReport, TheLocalSeatsOwnPlaySoundsButLeavesTheTableAndThePlayToBeat)
{
    Report(peers::PlayReport(kLeft, kLocal, 2, 0, 2, {Card(6, 1), Card(6, 2)}));
    // The trace is emptied after the left seat's play, so the one sound counted below is the local
    // seat's.
    trace_ = TraceLog();
    // The local row is set by hand to picture 4 alone, so the checks below show the report leaves
    // it as it was.
    g_TrickNow[0] = {};
    g_TrickNow[0][0] = 4;
    g_TrickNow[0][17] = 1;
    Report(peers::PlayReport(kLocal, kTop, 2, 0, 2, {Card(9, 1), Card(9, 4)}));
    // The left seat's pair of sixes stays the play to beat, and the local pair of nines does not
    // replace it.
    EXPECT_EQ(g_vLastType, 2);
    EXPECT_EQ(std::uint32_t(g_LastCards[0]), Card(6, 1));
    EXPECT_EQ(g_TrickNow[0][0], 4);
    EXPECT_EQ(g_TrickNow[0][17], 1);
    EXPECT_EQ(g_NextPic[0], 0);
    EXPECT_EQ(SoundCount(QStringLiteral("wave"), QStringLiteral("\\..\\common\\kest\\sys070.wav")),
              1);
    EXPECT_TRUE(PicturesOf(QStringLiteral("cardImage0(0)")).empty());
}

TEST_F(PlayReport, ASeatsNextPlayMovesItsCardsToThePreviousTrickAndUsesTheNextPictures)
{
    // The first report opens a new trick with a pair. The second report, a triple from the same
    // seat, moves the pair's pictures 0 and 1 into the previous-trick row and takes pictures 2 to
    // 4. The card count goes from 12 to 12 - 2 - 3 = 7.
    Report(peers::PlayReport(kTop, kRight, 2, 1, 2, {Card(8, 1), Card(8, 2)}));
    Report(peers::PlayReport(kTop, kRight, 2, 0, 6, {Card(4, 1), Card(4, 2), Card(4, 4)}));
    const auto &now = g_TrickNow[2];
    const auto &prev = g_TrickPrev[2];
    EXPECT_EQ(prev[17], 2);
    EXPECT_EQ(prev[0], 0);
    EXPECT_EQ(prev[1], 1);
    EXPECT_EQ(now[17], 3);
    EXPECT_EQ((std::vector<int>{now[0], now[1], now[2]}), (std::vector<int>{2, 3, 4}));
    EXPECT_FALSE(Form().cardImage2[0]->isVisible());
    EXPECT_FALSE(Form().cardImage2[1]->isVisible());
    for (int i = 2; i <= 4; ++i)
        EXPECT_TRUE(Form().cardImage2[std::size_t(i)]->isVisible()) << i;
    EXPECT_EQ(g_NextPic[2], 5);
    EXPECT_EQ(g_Seats[2].CardCount, 7);
}

TEST_F(PlayReport, APlayPastTheSeatsPicturesIsKeptWholeAsThePlayToBeat)
{
    // With g_NextPic at 15, only pictures 15 and 16 are left of the seat's 17. Only two cards of
    // the five-card straight can be drawn, yet the play to beat still holds all five.
    g_NextPic[3] = 15;
    const std::vector<std::uint32_t> cards = Ranks({7, 6, 5, 4, 3});
    Report(peers::PlayReport(kRight, kLocal, 2, 0, 3, cards));
    EXPECT_EQ(g_vLastType, 3);
    EXPECT_EQ(g_nLastCount, 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(std::uint32_t(g_LastCards[std::size_t(k)]), cards[std::size_t(k)]) << k;
    // Two pictures were left: those two cards are shown and counted as on the table.
    EXPECT_EQ(g_TrickNow[3][17], 2);
    EXPECT_TRUE(Form().cardImage3[15]->isVisible());
    EXPECT_TRUE(Form().cardImage3[16]->isVisible());
    EXPECT_EQ(g_NextPic[3], 17);
    // The shortage is written to the trace, and the report goes on.
    EXPECT_TRUE(trace_.Contains(QStringLiteral("seat out of card pictures")));
}

// --- Passes ---

struct PassCase
{
    std::string name;
    int seat;
    std::vector<int> bubble; // the picture loaded into the seat's Speak
};

class SeatPass : public PlayReport, public testing::WithParamInterface<PassCase>
{};

// A pass hides the pictures named in the seat's trick row, loads the pass bubble for any seat but
// the local one, and plays the pass sound but not the play sound.
TEST_P(SeatPass, TakesTheSeatsCardsOffTheTableShowsItsBubbleAndSounds)
{
    const PassCase &c = GetParam();
    const int p = Position(c.seat);
    auto &row = g_TrickNow[std::size_t(p)];
    // The row is set by hand to pictures 3 and 4 with a count of 2, both shown, so the report must
    // read the row to find them.
    row = {};
    row[0] = 3;
    row[1] = 4;
    row[17] = 2;
    Form().CardPicture(p, 3)->show();
    Form().CardPicture(p, 4)->show();
    Report(peers::PlayReport(c.seat, kTop, 1, 0));
    EXPECT_FALSE(Form().CardPicture(p, 3)->isVisible());
    EXPECT_FALSE(Form().CardPicture(p, 4)->isVisible());
    EXPECT_EQ(PicturesOf(QStringLiteral("Speak(%1)").arg(p)), c.bubble);
    // The local seat loads no bubble, so its Speak stays hidden.
    EXPECT_EQ(Form().Speak[std::size_t(p)]->isVisible(), !c.bubble.empty());
    EXPECT_EQ(
        SoundCount(QStringLiteral("wave"), QStringLiteral("\\..\\common\\dravik\\sys080.wav")), 1);
    EXPECT_EQ(SoundCount(QStringLiteral("wave"), QStringLiteral("\\..\\common\\kest\\sys070.wav")),
              0);
}

// By these values, the left and top seats share bubble 235 and the right seat has 238.
INSTANTIATE_TEST_SUITE_P(
    Passes, SeatPass,
    testing::Values(PassCase{"Local", kLocal, {}}, PassCase{"Left", kLeft, {235}},
                    PassCase{"Top", kTop, {235}}, PassCase{"Right", kRight, {238}}),
    [](const testing::TestParamInfo<PassCase> &info) { return info.param.name; });

// A pass hands the turn on but keeps the play to beat, the left seat's single nine.
TEST_F(PlayReport, APassLeavesThePlayToBeat)
{
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(9, 1)}));
    Report(peers::PlayReport(kTop, kRight, 1, 0));
    EXPECT_EQ(g_vLastType, 1);
    EXPECT_EQ(std::uint32_t(g_LastCards[0]), Card(9, 1));
}

TEST_F(PlayReport, AReportOfNoActionOnlyHandsTheTurnOnAndANewTrickClearsTheTable)
{
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(9, 1)}));
    trace_ = TraceLog();
    // Action 0 with flag 0 plays no sound and leaves the left seat's card shown, and the countdown
    // runs for the next seat.
    Report(peers::PlayReport(kLeft, kTop, 0, 0));
    EXPECT_EQ(g_vLastType, 1);
    EXPECT_TRUE(Form().cardImage1[0]->isVisible());
    EXPECT_TRUE(trace_.Events(QStringLiteral("sound")).empty());
    EXPECT_TRUE(g_TimerOn[kSlotPlayCountdown]);

    // Flag 1 opens a new trick: there is no play to beat and the card is hidden, but the row's
    // count stays 1.
    Report(peers::PlayReport(kLeft, kTop, 0, 1));
    EXPECT_EQ(g_vLastType, PlayNone);
    EXPECT_FALSE(Form().cardImage1[0]->isVisible());
    EXPECT_EQ(g_TrickNow[1][17], 1); // the rows stay for the last-trick view
}

// --- Bombs ---

TEST_F(PlayReport, ThreeBombsFillTheListAndMultiplyTheStakeBySixteen)
{
    // Three bombs in one hand: the left seat's triple of jacks (type 8), the top seat's four of
    // fives and the local four of aces (both type 9). Each list entry is 768 + rank for type 8 and
    // 1024 + rank for type 9, which gives 779, 1029 and 1038 after the count of 3.
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 8, {Card(11, 1), Card(11, 2), Card(11, 4)}));
    Report(
        peers::PlayReport(kTop, kRight, 2, 0, 9, {Card(5, 1), Card(5, 2), Card(5, 4), Card(5, 8)}));
    Report(peers::PlayReport(kLocal, kLeft, 2, 0, 9,
                             {Card(14, 1), Card(14, 2), Card(14, 4), Card(14, 8)}));
    EXPECT_EQ((std::vector<int>(g_Bombs.begin(), g_Bombs.begin() + 4)),
              (std::vector<int>{3, 779, 1029, 1038}));
    // The multiplier and its label end at 16, with the local bomb counted too.
    EXPECT_EQ(g_nMultiple, 16);
    EXPECT_EQ(Form().lblBeishu->text(), QStringLiteral("16"));
    EXPECT_EQ(
        SoundCount(QStringLiteral("effect"), QStringLiteral("\\..\\common\\orvel\\zhadan.wav")), 3);
    // The local seat's bomb is not the play to beat.
    EXPECT_EQ(g_vLastType, 9);
    // The play to beat is the top seat's four of fives, the last bomb by another seat.
    EXPECT_EQ(CardRank(g_LastCards[0]), 5);
}

struct BombCase
{
    std::string name;
    // The rank of every card of the bomb.
    int rank;
    // Type 8 builds three cards and type 9 four.
    int type;
    // What the multiplier is multiplied by.
    int factor;
    // The GIF number under :/pictures the animation must match in size.
    int picture;
    QPoint at;
    // The stretch value the player must carry.
    int stretch;
};

class BombAnimation : public PlayReport, public testing::WithParamInterface<BombCase>
{};

// The multiplier starts at 3, so the factor shows as 6 or 12. The probe runs on the real clock at
// speed 1 and notes whether the animation was ever hidden during the report's wait, which shows
// that it appears only after that wait.
TEST_P(BombAnimation, PlaysOnceAtItsPlaceAndMultiplies)
{
    const BombCase &c = GetParam();
    g_nMultiple = 3;
    bool hiddenDuringWait = false;
    WhileWaiting([&] { hiddenDuringWait = hiddenDuringWait || !Form().bombPlayer->isVisible(); },
                 1);
    std::vector<std::uint32_t> cards;
    for (int k = 0; k < (c.type == 9 ? 4 : 3); ++k)
        cards.push_back(Card(c.rank, 1 << k));
    Report(peers::PlayReport(kRight, kLocal, 2, 0, c.type, cards));
    probe_.reset();
    ucAniGIF *bomb = Form().bombPlayer;
    EXPECT_TRUE(hiddenDuringWait); // shown only after the 80 ms
    EXPECT_TRUE(bomb->isVisible());
    EXPECT_EQ(bomb->pos(), c.at);
    EXPECT_EQ(bomb->Stretch(), c.stretch);
    EXPECT_EQ(bomb->Loops(), 1);
    // The expected frame size comes from decoding the same resource in a second player, so the
    // test does not fix the GIF's size in code.
    QFile gif(QStringLiteral(":/pictures/%1.gif").arg(c.picture));
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    ucAniGIF probe;
    ASSERT_TRUE(probe.LoadAnimatedGIF_Array(gif.readAll()));
    EXPECT_GT(bomb->FrameCount(), 0);
    EXPECT_EQ(QSize(bomb->ActualWidth(), bomb->ActualHeight()),
              QSize(probe.ActualWidth(), probe.ActualHeight()));
    EXPECT_EQ(g_nMultiple, 3 * c.factor);
    // The list entry for the four of tens is 1024 + 10 = 1034, and for the triple of twos it is
    // 768 + 15 = 783.
    EXPECT_EQ(g_Bombs[1], (c.type == 9 ? 1024 : 768) + c.rank);
}

// The triple of twos and the four of tens take picture 520 at (400, 235) with factor 2. The fours
// of jacks and twos take picture 521 at (260, 80) with factor 4.
INSTANTIATE_TEST_SUITE_P(
    Bombs, BombAnimation,
    testing::Values(BombCase{"TripleOfTwos", 15, 8, 2, 520, QPoint(400, 235), 1},
                    BombCase{"FourOfTens", 10, 9, 2, 520, QPoint(400, 235), 1},
                    BombCase{"FourOfJacks", 11, 9, 4, 521, QPoint(260, 80), 4},
                    BombCase{"FourOfTwos", 15, 9, 4, 521, QPoint(260, 80), 4}),
    [](const testing::TestParamInfo<BombCase> &info) { return info.param.name; });

TEST_F(PlayReport, TheMultiplierSaturatesAndAFullBombListTakesNoMore)
{
    // The start is 715827882. The four of kings multiplies by 4, as the last LeaveDuringWait case
    // shows, which gives 2863311528. That exceeds the int32 range, so the value is held at
    // 2147483647.
    g_nMultiple = std::numeric_limits<std::int32_t>::max() / 3;
    // A count of 17 fills the list; entry 17 is its last slot and must keep 777.
    g_Bombs[0] = 17;
    g_Bombs[17] = 777;
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 9,
                             {Card(13, 1), Card(13, 2), Card(13, 4), Card(13, 8)}));
    EXPECT_EQ(g_nMultiple, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Form().lblBeishu->text(), QStringLiteral("2147483647"));
    EXPECT_EQ(g_Bombs[0], 17);
    EXPECT_EQ(g_Bombs[17], 777);
    EXPECT_TRUE(trace_.Contains(QStringLiteral("bomb list full")));
}

// --- Cards left ---

TEST_F(PlayReport, TheVexarDownToOneCardShowsThePileTheBubbleAndTheAlarm)
{
    // The Vexar goes from 3 cards to 1.
    g_Seats[1].CardCount = 3;
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 2, {Card(9, 1), Card(9, 2)}));
    ImageControl *pile = Form().shanImage[0];
    // The pile picture 260 loads into shanImage(0) and is drawn at its own size.
    EXPECT_EQ(PicturesOf(QStringLiteral("shanImage(0)")), std::vector<int>{260});
    EXPECT_TRUE(pile->isVisible());
    EXPECT_FALSE(pile->Stretch());
    // 221 = 217 + 4 * 1, the alarm bubble of position 1.
    EXPECT_EQ(PicturesOf(QStringLiteral("Speak(1)")), std::vector<int>{221});
    EXPECT_TRUE(Form().Speak[1]->isVisible());
    EXPECT_EQ(
        SoundCount(QStringLiteral("wave"), QStringLiteral("\\..\\common\\dravik\\sys190.wav")), 1);
    // The alarm itself is loaded later, when trmForUc fires. Here only the flag, the running timer
    // and the alarm's place are set.
    EXPECT_TRUE(g_bAlarmGif);
    EXPECT_TRUE(Form().trmForUc->isActive());
    EXPECT_EQ(Form().ucAlarm->pos(), QPoint(160, 320));
}

TEST_F(PlayReport, TwoCardsLeftWarnWithoutTheAlarmAndTheLastCardHidesThePile)
{
    // The top seat goes from 3 cards to 2: pile 264 in shanImage(1) and bubble 225 = 217 + 4 * 2,
    // but no alarm flag. Its next play, from 2 to 0, hides both the pile and the bubble.
    g_Seats[2].CardCount = 3;
    Report(peers::PlayReport(kTop, kRight, 2, 0, 1, {Card(9, 1)}));
    EXPECT_EQ(PicturesOf(QStringLiteral("shanImage(1)")), std::vector<int>{264});
    EXPECT_EQ(PicturesOf(QStringLiteral("Speak(2)")), std::vector<int>{225});
    EXPECT_TRUE(Form().shanImage[1]->isVisible());
    EXPECT_FALSE(g_bAlarmGif);

    Report(peers::PlayReport(kTop, kRight, 2, 0, 2, {Card(10, 1), Card(10, 2)}));
    EXPECT_EQ(g_Seats[2].CardCount, 0);
    EXPECT_FALSE(Form().shanImage[1]->isVisible());
    EXPECT_FALSE(Form().Speak[2]->isVisible());
}

// --- The turn ---

TEST_F(PlayReport, TheLocalTurnShowsTheButtonsEmptiesTheHintsAndStartsTheClock)
{
    // The right seat's single hands the turn to the local seat. The play, hint and pass buttons
    // open, the turn flags are set, SetUp's hint state of 3, 2 and true is reset, and the
    // countdown starts at 10 in green with the clock at the local seat.
    Report(peers::PlayReport(kRight, kLocal, 2, 0, 1, {Card(9, 1)}));
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(OpButtonUsable(k)) << k;
    EXPECT_TRUE(g_bMustAct);
    EXPECT_TRUE(g_bCanPlay);
    EXPECT_TRUE(g_bMyTurn);
    EXPECT_FALSE(g_bMustLead);
    EXPECT_EQ(g_nHintCount, 0);
    EXPECT_EQ(g_nHintNext, 0);
    EXPECT_FALSE(g_bHintDone);
    EXPECT_TRUE(g_TimerOn[kSlotPlayCountdown]);
    EXPECT_EQ(g_TimerTicks[kSlotPlayCountdown], 0);
    // Ten seconds in normal mode; InAwayModeTheCountdownIsOneSecond shows 1 instead.
    EXPECT_EQ(g_nCountdown, 10);
    EXPECT_EQ(Form().Number->text(), QStringLiteral("10"));
    EXPECT_EQ(Form().Number->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_TRUE(Form().Number->isVisible());
    EXPECT_EQ(Form().ucTimeFrame->pos(), QPoint(875, 550));
    // The number sits 26 px right of and below the clock frame, the same offset
    // TheClockMovesToTheSeatThatActsNext checks.
    EXPECT_EQ(Form().Number->pos(), QPoint(901, 576));
    EXPECT_TRUE(Form().trmForUc->isActive());
}

TEST_F(PlayReport, ALeadHidesThePassButtonAndTheTimeoutPlaysASuggestedLead)
{
    // The hand is a nine and two fives. A new trick handed to the local seat makes it lead, so
    // there is no pass button.
    DealLocal({Card(9, 1, 11), Card(5, 2, 12), Card(5, 4, 13)});
    Report(peers::PlayReport(kRight, kLocal, 0, 1));
    EXPECT_TRUE(OpButtonUsable(0));
    EXPECT_TRUE(OpButtonUsable(1));
    EXPECT_FALSE(Form().Operation[2]->isVisible());
    EXPECT_FALSE(Form().Operation[2]->isEnabled());
    EXPECT_TRUE(g_bMustLead);
    EXPECT_EQ(g_vLastType, PlayNone);

    // Tick(20) is one second of countdown in these tests, so 11 seconds outlast the 10 and the
    // timeout plays for the player.
    Tick(20 * 11);
    const std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][kInstrByte], InstrPlay);
    EXPECT_EQ(sent[0][15], 2); // a play, not a pass
    EXPECT_FALSE(g_bMyTurn);
}

TEST_F(PlayReport, InAwayModeTheCountdownIsOneSecond)
{
    // Away mode cuts the countdown for any seat, here the top seat after a pass.
    g_bHideMode = true;
    Report(peers::PlayReport(kRight, kTop, 1, 0));
    EXPECT_EQ(g_nCountdown, 1);
    EXPECT_EQ(Form().Number->text(), QStringLiteral("1"));
}

TEST_F(PlayReport, TheClockMovesToTheSeatThatActsNext)
{
    const int clockWidth = Form().ucTimeFrame->width();
    // The clock frame goes to the left at 0.2 of its width, to the top at (600, 100), and to the
    // right 1.2 widths short of the 1024 px edge. None of these is the local turn, so g_bMustAct
    // stays false.
    const std::pair<int, QPoint> expected[] = {
        {kLeft, QPoint(int(std::lround(0.2 * clockWidth)), 210)},
        {kTop, QPoint(600, 100)},
        {kRight, QPoint(int(std::lround(1024 - 1.2 * clockWidth)), 210)},
    };
    for (const auto &[seat, at] : expected) {
        Report(peers::PlayReport(kLocal, seat, 1, 0));
        EXPECT_EQ(Form().ucTimeFrame->pos(), at) << seat;
        EXPECT_EQ(Form().Number->pos(), at + QPoint(26, 26)) << seat;
        EXPECT_FALSE(g_bMustAct);
    }
}

TEST_F(PlayReport, TrickOverWaitsASecondBeforeAndAfterAndGivesNoTurn)
{
    // The left seat's card is on the table, a play button is shown and the countdown is stopped.
    // The right seat's single with flag 10 ends the trick: the report closes the buttons, pauses,
    // clears the old trick, draws the new play, pauses again, and only then restarts the
    // countdown.
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(9, 1)}));
    Form().Operation[0]->show();
    Form().Operation[0]->setEnabled(true);
    g_TimerOn[kSlotPlayCountdown] = false;

    // What the player sees while the report waits: the old trick first, then the new play with
    // the countdown still stopped.
    std::vector<std::pair<bool, bool>> seen; // (left seat's old card, right seat's new card)
    bool countdownDuringWait = false;
    WhileWaiting([&] {
        seen.emplace_back(Form().cardImage1[0]->isVisible(), Form().cardImage3[0]->isVisible());
        countdownDuringWait = countdownDuringWait || g_TimerOn[kSlotPlayCountdown];
    });
    // Real time, not the test's tick source, measures the report.
    const QElapsedTimer took = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    Report(peers::PlayReport(kRight, kLocal, 2, 10, 1, {Card(15, 1)}));
    probe_.reset();
    // Two waits of 1000 ms on the clock that runs four times as fast: 500 ms or more.
    EXPECT_GE(took.elapsed(), 450);
    // The probe ran at least once, so the first and last views below were really seen.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(true, false));
    EXPECT_EQ(seen.back(), std::make_pair(false, true));
    EXPECT_FALSE(countdownDuringWait);
    EXPECT_FALSE(Form().Operation[0]->isVisible()); // closed before the wait
    EXPECT_FALSE(g_bMustAct);
    EXPECT_FALSE(g_bCanPlay);
    // The trick is over, so nothing is left to beat and the local seat gets no play turn.
    EXPECT_EQ(g_vLastType, PlayNone);
    EXPECT_TRUE(g_TimerOn[kSlotPlayCountdown]);
}

// --- Nothing out of turn ---

TEST_F(PlayReport, WhenTheTurnGoesToAnotherSeatNothingCanBeSent)
{
    // Slot 0, the queen with id 11, is raised before the local turn opens.
    DealLocal({Card(12, 1, 11), Card(5, 2, 12), Card(4, 4, 13)}, {0});
    Report(peers::PlayReport(kRight, kLocal, 2, 0, 1, {Card(9, 1)}));
    ASSERT_TRUE(OpButtonUsable(0));
    // An open chooser and a disabled window stand for a dialog left open in the turn. The handover
    // must close the chooser and enable the window.
    SelectForm *chooser = Form().frmSelect.Load();
    chooser->show();
    Form().setEnabled(false);

    // The server hands the turn on without the local player having acted.
    Report(peers::PlayReport(kLocal, kLeft, 0, 0));
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(Form().Operation[std::size_t(k)]->isVisible()) << k;
        EXPECT_FALSE(Form().Operation[std::size_t(k)]->isEnabled()) << k;
    }
    EXPECT_FALSE(Form().frmSelect.IsLoaded());
    EXPECT_TRUE(Form().isEnabled());
    // Clicks on the closed buttons, then a full countdown run for the left seat, must send
    // nothing: no block is queued, and none reaches the server after 200 ms of events.
    for (int k = 0; k < 3; ++k)
        Click(Form().Operation[std::size_t(k)]);
    Tick(20 * 11); // the countdown runs out for the left seat
    EXPECT_TRUE(QueuedBlocks().empty());
    peers::RunEventsFor(200);
    EXPECT_TRUE(ReceivedBlocks(server_, InstrPlay).empty());

    // The same click on the player's next turn plays.
    Report(peers::PlayReport(kTop, kLocal, 2, 0, 1, {Card(10, 1)}));
    Click(Form().Operation[0]);
    const std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][kInstrByte], InstrPlay);
    // 11 is the id DealLocal gave the queen still raised from before.
    EXPECT_EQ(sent[0][20], 11);
}

TEST_F(PlayReport, ADepartureDuringTheLocalTurnEndsItSoTheCountdownPassesNothing)
{
    DealLocal({Card(12, 1, 11), Card(5, 2, 12), Card(4, 4, 13)}, {0});
    // Tick(20 * 3) then runs three seconds of the local countdown before the departure.
    g_bNewGamePending = true; // set by the deal
    Report(peers::PlayReport(kRight, kLocal, 2, 0, 1, {Card(9, 1)}));
    ASSERT_TRUE(OpButtonUsable(2));
    Tick(20 * 3);
    SelectForm *chooser = Form().frmSelect.Load();
    chooser->show();
    Form().setEnabled(false);

    // A player leaves mid-hand: the table is reset and the ready countdown starts.
    Report(peers::MakeBlock(InstrPlayerLeft, {{16, 'x'}}));
    EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
    EXPECT_FALSE(g_bCanPlay);
    EXPECT_FALSE(Form().frmSelect.IsLoaded());
    EXPECT_TRUE(Form().isEnabled());
    ASSERT_TRUE(g_TimerOn[kSlotReadyCountdown]);
    // The ready countdown starts at 15 seconds.
    EXPECT_EQ(g_nCountdown, 15);

    // The ready countdown alone counts its seconds down and sends ready; nothing is passed.
    std::vector<int> sent;
    // Seventeen seconds, two more than the ready countdown. After the eighth tick (s == 7) the
    // number shows 15 - 8 = 7.
    for (int s = 0; s < 17; ++s) {
        Tick(20);
        for (const InstructionBlock &b : TakeQueuedBlocks())
            sent.push_back(b[kInstrByte]);
        if (s == 7) {
            EXPECT_EQ(Form().Number->text(), QStringLiteral("7"));
        }
    }
    // In all seventeen seconds only the ready block is sent; the cancelled play countdown passed
    // nothing.
    EXPECT_EQ(sent, std::vector<int>{InstrReady});
    peers::RunEventsFor(200);
    EXPECT_TRUE(ReceivedBlocks(server_, InstrPlay).empty());
}

// The local turn opens before the bomb's animation wait of 80 ms: what the player does in it is
// judged against the bomb, not against the play the bomb beat (the top seat's single nine).
struct BombWaitCase
{
    std::string name;
    std::vector<int> raised;      // hand slots raised before the report
    int operation;                // the button clicked in the wait
    bool played;                  // one play block queued
    std::vector<int> raisedAfter; // hand slots raised after the report
};

void PrintTo(const BombWaitCase &c, std::ostream *os)
{
    *os << c.name;
}

class DuringTheBombsWait : public PlayReport, public testing::WithParamInterface<BombWaitCase>
{};

TEST_P(DuringTheBombsWait, TheClickIsJudgedAgainstTheBomb)
{
    // The right seat's triple of queens, type 8, is a bomb over the top seat's nine. The local
    // turn opens with the nine to beat, but the play is judged against the bomb. The probe, on the
    // real clock, clicks the case's button the first time it is usable.
    const BombWaitCase &c = GetParam();
    // A single ten and four threes.
    DealLocal({Card(10, 1, 11), Card(3, 1, 12), Card(3, 2, 13), Card(3, 4, 14), Card(3, 8, 15)},
              c.raised);
    Report(peers::PlayReport(kTop, kRight, 2, 0, 1, {Card(9, 4)}));
    ASSERT_EQ(g_vLastType, PlaySingle);
    bool clicked = false;
    WhileWaiting(
        [&] {
            if (!clicked && OpButtonUsable(c.operation)) {
                clicked = true;
                // A failed ASSERT here leaves only the lambda, but it still fails the test if the
                // click came before the bomb was counted.
                ASSERT_EQ(g_Bombs[0], 1) << "the click falls in the bomb's wait";
                Click(Form().Operation[std::size_t(c.operation)]);
            }
        },
        1);
    Report(peers::PlayReport(kRight, kLocal, 2, 0, 8, {Card(12, 1), Card(12, 2), Card(12, 4)}));
    probe_.reset();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(g_vLastType, PlayHighTriple);
    const std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    std::vector<int> raisedAfter;
    // Raised slots are read back from each slot's picture y, the way DealLocal raised them.
    for (int i = 0; i < g_Seats[0].CardCount; ++i)
        if (LocalCardPicture(g_Seats[0].Cards[std::size_t(i)].PicIndex)->y() < kHandTop)
            raisedAfter.push_back(i);
    EXPECT_EQ(raisedAfter, c.raisedAfter);
    if (c.played) {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][kInstrByte], InstrPlay);
        // Four cards, the four threes, leave in one play block, and the ten stays in the hand.
        EXPECT_EQ(sent[0][17], 4);
        EXPECT_EQ(g_Seats[0].CardCount, 1);
        // The turn taken in the wait is not counted down again.
        EXPECT_FALSE(g_bMustAct);
        EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown] && Form().Number->isVisible());
        // Running out the countdown afterwards shows that the turn taken in the wait is closed,
        // because nothing more is sent.
        Tick(20 * 11);
        EXPECT_TRUE(QueuedBlocks().empty());
        peers::RunEventsFor(200);
        EXPECT_TRUE(ReceivedBlocks(server_, InstrPlay).empty());
        return;
    }
    // Nothing left the hand, and the turn runs on.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(g_Seats[0].CardCount, 5);
    EXPECT_TRUE(OpButtonUsable(0));
    EXPECT_TRUE(g_bCanPlay);
    EXPECT_TRUE(g_TimerOn[kSlotPlayCountdown]);
}

// The raised ten beats the nine but not the bomb, so it stays raised. The four threes, a type 9
// bomb, beat the triple and are played. The hint raises slots 1 to 4, the four threes.
INSTANTIATE_TEST_SUITE_P(
    Clicks, DuringTheBombsWait,
    testing::Values(BombWaitCase{"ASingleThatBeatsTheOldPlayIsRefused", {0}, 0, false, {0}},
                    BombWaitCase{"AFourOfThreesIsPlayedOnce", {1, 2, 3, 4}, 0, true, {}},
                    BombWaitCase{"TheHintSuggestsWhatBeatsTheBomb", {}, 1, false, {1, 2, 3, 4}}),
    [](const testing::TestParamInfo<BombWaitCase> &info) { return info.param.name; });

// Each wait of a report can be overtaken by the player leaving the table; the report then stops
// where it waited, so nothing after the wait acts on the cleared table.
struct LeaveCase
{
    std::string name;
    // Whether the report is now in the wait to leave in.
    std::function<bool(MainForm &)> inWait;
    // Whether the right seat's four kings reached the table.
    bool cardsDrawn;
    // Whether the bomb reached the multiplier and its sound played.
    bool bombCounted;
};

class LeaveDuringWait : public PlayReport, public testing::WithParamInterface<LeaveCase>
{};

TEST_P(LeaveDuringWait, StopsTheReport)
{
    // The table is cleared as after leaving at the first probe tick that finds the report in the
    // case's wait. Whichever wait it is, the play countdown, the turn and the clock number must
    // all be off afterwards.
    const LeaveCase &c = GetParam();
    bool left = false;
    WhileWaiting([&] {
        if (!left && c.inWait(Form())) {
            left = true;
            ClearTableAfterLeave();
        }
    });
    // The trick is over, with a four of kings by the right seat: three waits.
    Report(peers::PlayReport(kRight, kLocal, 2, 10, 9,
                             {Card(13, 1), Card(13, 2), Card(13, 4), Card(13, 8)}));
    probe_.reset();
    ASSERT_TRUE(left);
    EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
    EXPECT_FALSE(g_bMustAct);
    EXPECT_FALSE(g_bMyTurn);
    EXPECT_FALSE(Form().Number->isVisible());
    // Four kings drawn, or none.
    EXPECT_EQ(g_TrickNow[3][17], c.cardsDrawn ? 4 : 0);
    // The four of kings multiplies SetUp's 1 by 4, but only when the leave comes in the last wait.
    EXPECT_EQ(g_nMultiple, c.bombCounted ? 4 : 1);
    EXPECT_EQ(
        SoundCount(QStringLiteral("effect"), QStringLiteral("\\..\\common\\orvel\\zhadan.wav")),
        c.bombCounted ? 1 : 0);
}

// The three waits in order: the pause at the trick's end, before anything is drawn; the bomb
// animation, once g_Bombs counts the bomb but before the multiplier and the sound; and the pause
// after the play, once its first card shows.
INSTANTIATE_TEST_SUITE_P(
    Waits, LeaveDuringWait,
    testing::Values(
        LeaveCase{"TheTrickOverPause", [](MainForm &) { return true; }, false, false},
        LeaveCase{"TheBombAnimation", [](MainForm &) { return g_Bombs[0] == 1; }, false, false},
        LeaveCase{"ThePauseAfterThePlay", [](MainForm &f) { return f.cardImage3[0]->isVisible(); },
                  true, true}),
    [](const testing::TestParamInfo<LeaveCase> &info) { return info.param.name; });

// --- What outlives the hand ---

// The Vexar's alarm blinks beside the left seat and the player whispers to the left player; the
// table then changes hands. The alarm goes with the hand, the whisper with its player.
struct LeftoverCase
{
    std::string name;
    std::function<void()> end;
    bool whisperEnds;
};

void PrintTo(const LeftoverCase &c, std::ostream *os)
{
    *os << c.name;
}

class HandLeftovers : public PlayReport, public testing::WithParamInterface<LeftoverCase>
{};

TEST_P(HandLeftovers, GoWithTheHand)
{
    // Seat 1 is the left seat, named "left", and seat 2 is the top seat. Clicking Tou[1] starts a
    // whisper to the left player's nickname and puts the prefix in the chat line, after which "hi"
    // is typed.
    const QString prefix = QStringLiteral("你对左家说 ：");
    g_Seats[1].SeatBit = kLeft;
    g_Seats[1].Name = QStringLiteral("left");
    g_Seats[2].SeatBit = kTop;
    g_Seats[2].Name = QStringLiteral("top");
    g_PlayerInfo[1].Nickname = QStringLiteral("左家");
    Click(Form().Tou[1]);
    ASSERT_EQ(Form().Chat->text(), prefix);
    Form().Chat->setText(prefix + QStringLiteral("hi"));
    // The left seat goes from 2 cards to 1, which raises the alarm. Calling the form timer by hand
    // loads it.
    g_Seats[1].CardCount = 2;
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(9, 1)}));
    ASSERT_TRUE(Form().trmForUc->isActive());
    Form().trmForUc_Timer(); // the alarm loads
    ASSERT_TRUE(Form().ucAlarm->isVisible());

    GetParam().end();
    EXPECT_FALSE(Form().ucAlarm->isVisible());
    EXPECT_FALSE(g_bAlarmGif);
    // The whisper ends by clearing its seat and prefix, but the text typed after the prefix stays.
    if (GetParam().whisperEnds) {
        EXPECT_EQ(g_nWhisperSeat, 0);
        EXPECT_TRUE(g_sWhisperPrefix.isEmpty());
        EXPECT_EQ(Form().Chat->text(), QStringLiteral("hi")) << "the typed text stays";
    } else {
        // The whisper still points at the left seat's bit.
        EXPECT_EQ(g_nWhisperSeat, kLeft);
        EXPECT_EQ(Form().Chat->text(), prefix + QStringLiteral("hi"));
    }
}

// Builds a departure block with the leaving player's name written from byte 16.
QByteArray Departure(const char *name)
{
    QByteArray block = peers::MakeBlock(InstrPlayerLeft);
    peers::PutBytes(block, 16, QByteArray(name));
    return block;
}

// The alarm waits for the form timer to load it when the table is reset: it does not come, nor
// the clock in its place.
TEST_F(PlayReport, AnAlarmStillToLoadDoesNotComeAfterAReset)
{
    // The left seat down to one card sets the alarm flag, and the top player leaves before
    // trmForUc has loaded the alarm. The timer is fired by hand if it still runs, to show that
    // nothing it does brings back the alarm or the clock.
    g_Seats[1].CardCount = 2;
    g_Seats[2].Name = QStringLiteral("top");
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(9, 1)}));
    ASSERT_TRUE(g_bAlarmGif);
    InstructionBlock msg = FromBytes(Departure("top"));
    HandleInstruction(msg);
    if (Form().trmForUc->isActive())
        Form().trmForUc_Timer();
    EXPECT_FALSE(Form().ucAlarm->isVisible());
    EXPECT_FALSE(Form().ucTimeFrame->isVisible());
}

// The hand ends in four ways: the whispered player leaves, another player leaves, a table state
// arrives without the top seat, or the lobby asks the table to leave.
INSTANTIATE_TEST_SUITE_P(
    Ends, HandLeftovers,
    testing::Values(LeftoverCase{"TheWhisperedPlayerLeaves",
                                 [] {
                                     InstructionBlock msg = FromBytes(Departure("left"));
                                     HandleInstruction(msg);
                                 },
                                 true},
                    LeftoverCase{"AnotherPlayerLeaves",
                                 [] {
                                     InstructionBlock msg = FromBytes(Departure("top"));
                                     HandleInstruction(msg);
                                 },
                                 false},
                    LeftoverCase{"PlayersLeftTheTable",
                                 [] {
                                     InstructionBlock msg = FromBytes(peers::MakeBlock(
                                         InstrTableState, {{15, 1}, {6, 15 - kTop}}));
                                     HandleInstruction(msg);
                                 },
                                 true},
                    LeftoverCase{"TheLobbysLeaveRequest",
                                 [] { TableWndProc(kLobbyLeaveRequest, 0, 0); }, true}),
    [](const testing::TestParamInfo<LeftoverCase> &info) { return info.param.name; });

// A result ends the local play turn the last report opened: nothing is played after the hand.
TEST_F(PlayReport, AResultEndsAnOpenPlayTurn)
{
    // An open chooser and a disabled window stand for an open dialog. After the right seat's
    // result, the buttons are closed and the turn and countdown are off, so raising a card and
    // clicking play queues nothing.
    DealLocal({Card(12, 1, 11), Card(5, 2, 12), Card(4, 4, 13)}, {0});
    Report(peers::PlayReport(kRight, kLocal, 2, 0, 1, {Card(9, 1)}));
    ASSERT_TRUE(OpButtonUsable(0));
    Form().frmSelect.Load()->show();
    Form().setEnabled(false);

    peers::SeatResultFields seat;
    seat.seatBit = kRight;
    Report(peers::SeatResult(seat));
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(OpButtonUsable(k)) << k;
    EXPECT_FALSE(g_bMyTurn);
    EXPECT_FALSE(g_bCanPlay);
    EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
    EXPECT_FALSE(Form().frmSelect.IsLoaded());
    EXPECT_TRUE(Form().isEnabled());
    LocalCardPicture(0)->move(LocalCardPicture(0)->x(),
                              kHandTop - LocalCardPicture(0)->height() / 5);
    Click(Form().Operation[0]);
    EXPECT_TRUE(QueuedBlocks().empty());
}

// The last card's play waits 2 s while the result and the score board arrive; the start button
// they offer takes its press in that wait.
TEST_F(PlayReport, TheStartButtonTakesItsPressDuringTheLastCardsWait)
{
    // The ready button is down and no new game is pending. The probe waits until the hand is empty
    // after the local seat plays its last card, then feeds the four results, with the local seat
    // winning, inside the 2 s wait. If ready is still down, the result did not offer the button,
    // and step becomes -1 so the final check fails.
    ConnectInputWindowSignals(Form());
    g_bNewGamePending = false;
    g_ButtonDown[kButtonReady] = true; // pressed for this hand
    DealLocal({Card(12, 1, 11)}, {0});
    Report(peers::PlayReport(kRight, kLocal, 2, 0, 1, {Card(9, 1)}));
    ASSERT_TRUE(OpButtonUsable(0));
    int step = 0;
    WhileWaiting([&] {
        if (g_Seats[0].CardCount != 0)
            return;
        if (step == 0) {
            for (const int bit : {kLocal, kLeft, kTop, kRight}) {
                peers::SeatResultFields seat;
                seat.seatBit = bit;
                seat.won = bit == kLocal;
                Report(peers::SeatResult(seat));
            }
            step = g_ButtonDown[kButtonReady] ? -1 : 1; // the result offers the button
        } else if (step == 1) {
            step = 2;
            Click(Form().AnNiu[kButtonReady]);
        }
    });
    // The click plays the last card, and the wait after it is where the probe runs, so Click
    // returns only when that wait is over.
    Click(Form().Operation[0]);
    probe_.reset();
    ASSERT_EQ(step, 2) << "the result came and the button was pressed in the wait";
    std::vector<int> sent;
    for (const InstructionBlock &b : TakeQueuedBlocks())
        sent.push_back(b[kInstrByte]);
    // The play is queued first and the ready press after it.
    EXPECT_EQ(sent, (std::vector<int>{InstrPlay, InstrReady}));
    EXPECT_TRUE(g_ButtonDown[kButtonReady]);
}

// --- The last-trick view ---

// The deal offers the last-trick button.
void ShowLastTrickButton(MainForm &form)
{
    form.Operation[4]->show();
    form.Operation[4]->setEnabled(true);
}

// Which card pictures of the four seats show, seat by seat.
std::vector<std::vector<int>> ShownTrickCards(MainForm &form)
{
    // For positions 0 to 3, with 0 the local seat, lists the indexes 0 to 16 of the card pictures
    // that show.
    std::vector<std::vector<int>> shown(4);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 17; ++i)
            if (form.CardPicture(p, i)->isVisible())
                shown[std::size_t(p)].push_back(i);
    return shown;
}

struct LastTrickCase
{
    std::string name;
    std::function<void(PlayReport &)> play; // the hand up to the view
};

void PrintTo(const LastTrickCase &c, std::ostream *os)
{
    *os << c.name;
}

// The using-declarations make DealLocal and Report public, so the case lambdas can call them after
// casting the fixture.
class LastTrickView : public PlayReport, public testing::WithParamInterface<LastTrickCase>
{
public:
    using PlayReport::DealLocal;
    using PlayReport::Report;
    // Raises the slot's picture by a fifth of its height and clicks play. Exactly one block must
    // be queued, and taking it empties the queue for later checks.
    void PlayLocal(int slot)
    {
        ImageControl *card = LocalCardPicture(g_Seats[0].Cards[std::size_t(slot)].PicIndex);
        card->move(card->x(), kHandTop - card->height() / 5);
        Click(Form().Operation[0]);
        ASSERT_EQ(TakeQueuedBlocks().size(), 1u);
    }
};

// The view shows the previous plays for two seconds; its end shows the table as it was.
TEST_P(LastTrickView, EndsOnTheTableItFound)
{
    // In every case the left seat's previous play is its picture 0 and its current play picture 1.
    // During the view Timerformer runs and g_bLastTrickOK is false. One tick of the timer ends the
    // view and must bring back exactly the pictures shown before.
    ShowLastTrickButton(Form());
    GetParam().play(*this);
    const std::vector<std::vector<int>> before = ShownTrickCards(Form());

    Click(Form().Operation[4]);
    ASSERT_TRUE(Form().Timerformer->isActive());
    EXPECT_FALSE(g_bLastTrickOK);
    // The left seat's previous play shows in place of its current one.
    EXPECT_TRUE(Form().cardImage1[0]->isVisible());
    EXPECT_FALSE(Form().cardImage1[1]->isVisible());

    Form().Timerformer_Timer(); // two seconds on
    EXPECT_FALSE(Form().Timerformer->isActive());
    EXPECT_TRUE(g_bLastTrickOK);
    EXPECT_EQ(ShownTrickCards(Form()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, LastTrickView,
    testing::Values(
        // The left seat plays twice; the top seat plays a six and then passes.
        LastTrickCase{"AfterAPass",
                      [](PlayReport &t) {
                          // The lambdas get the base fixture. They run only in LastTrickView, so
                          // the cast reaches its public helpers.
                          auto &v = static_cast<LastTrickView &>(t);
                          v.Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(5, 1)}));
                          v.Report(peers::PlayReport(kTop, kRight, 2, 0, 1, {Card(6, 1)}));
                          v.Report(peers::PlayReport(kRight, kLeft, 2, 0, 1, {Card(7, 1)}));
                          v.Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(8, 1)}));
                          v.Report(peers::PlayReport(kTop, kRight, 1, 0));
                      }},
        LastTrickCase{"AfterTheTricksEnd",
                      [](PlayReport &t) {
                          auto &v = static_cast<LastTrickView &>(t);
                          v.Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(5, 1)}));
                          v.Report(peers::PlayReport(kTop, kLeft, 2, 0, 1, {Card(6, 1)}));
                          v.Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(8, 1)}));
                          // The top seat's pass with flag 10 ends the trick.
                          v.Report(peers::PlayReport(kTop, kLeft, 1, 10));
                      }},
        // The player's own nine leaves the table when his next turn begins.
        LastTrickCase{"InThePlayersOwnTurn",
                      [](PlayReport &t) {
                          auto &v = static_cast<LastTrickView &>(t);
                          v.DealLocal({Card(3, 1, 11), Card(9, 2, 12), Card(10, 2, 13)});
                          v.Report(peers::PlayReport(kLeft, kLocal, 2, 0, 1, {Card(5, 1)}));
                          // PlayLocal queues the play, and the next report is the server's account
                          // of that same play.
                          v.PlayLocal(1); // the nine
                          v.Report(peers::PlayReport(kLocal, kTop, 2, 0, 1, {Card(9, 2, 12)}));
                          v.Report(peers::PlayReport(kTop, kRight, 1, 0));
                          v.Report(peers::PlayReport(kRight, kLeft, 1, 0));
                          v.Report(peers::PlayReport(kLeft, kLocal, 2, 0, 1, {Card(11, 1)}));
                          // At the next local turn, the nine's picture is gone from the table.
                          ASSERT_FALSE(LocalCardPicture(1)->isVisible());
                      }}),
    [](const testing::TestParamInfo<LastTrickCase> &info) { return info.param.name; });

// The view ends with the hand and with the table: no tick two seconds later shows the old trick
// over the result's hands or the next hand.
struct ViewEndCase
{
    std::string name;
    std::function<void()> end;
    bool trickBack; // the current trick shows again
};

void PrintTo(const ViewEndCase &c, std::ostream *os)
{
    *os << c.name;
}

class LastTrickViewEnds : public PlayReport, public testing::WithParamInterface<ViewEndCase>
{};

TEST_P(LastTrickViewEnds, WithItsTimer)
{
    // The left seat has played twice, as pictures 0 and 1, when the view opens. Each end must stop
    // Timerformer, set g_bLastTrickOK and hide the old play; whether the current play shows again
    // depends on the case.
    ShowLastTrickButton(Form());
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(5, 1)}));
    Report(peers::PlayReport(kTop, kLeft, 2, 0, 1, {Card(6, 1)}));
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(8, 1)}));
    Click(Form().Operation[4]);
    ASSERT_TRUE(Form().Timerformer->isActive());
    ASSERT_TRUE(Form().cardImage1[0]->isVisible());

    GetParam().end();
    EXPECT_FALSE(Form().Timerformer->isActive());
    EXPECT_TRUE(g_bLastTrickOK);
    EXPECT_FALSE(Form().cardImage1[0]->isVisible());
    EXPECT_EQ(Form().cardImage1[1]->isVisible(), GetParam().trickBack);
}

// The result and ClearTableAfterLeave bring the current play back, but ResetTable leaves the table
// empty.
INSTANTIATE_TEST_SUITE_P(
    Ends, LastTrickViewEnds,
    testing::Values(ViewEndCase{"AtTheResult",
                                [] {
                                    peers::SeatResultFields seat;
                                    seat.seatBit = kTop;
                                    InstructionBlock msg = FromBytes(peers::SeatResult(seat));
                                    HandleInstruction(msg);
                                },
                                true},
                    ViewEndCase{"AtTheReset", [] { ResetTable(); }, false},
                    ViewEndCase{"AtAWayOut", [] { ClearTableAfterLeave(); }, true}),
    [](const testing::TestParamInfo<ViewEndCase> &info) { return info.param.name; });

// --- A small screen ---

class SmallScreen : public PlayReport
{
protected:
    platform::ScreenSize Screen() const override { return {800, 600}; }
};

// The local Vexar's own play leaving one card: the played card, the re-fanned hand and the alarm
// lie at the nearest pixel, as everything else on the table.
TEST_F(SmallScreen, TheLocalPlayAndTheAlarmAreRoundedToThePixel)
{
    // The local seat is the Vexar, holding a three and a raised ten. After the right seat's five,
    // it plays the ten.
    g_nVexarPos = 0;
    DealLocal({Card(3, 1, 11), Card(10, 2, 13)}, {1});
    Report(peers::PlayReport(kRight, kLocal, 2, 0, 1, {Card(5, 1)}));
    Click(Form().Operation[0]);
    ASSERT_EQ(TakeQueuedBlocks().size(), 1u);
    ASSERT_EQ(g_Seats[0].CardCount, 1);
    // One card on the table and one in the hand, each centred on the origin: 391 - 35.16.
    const long centred = std::lround(g_Seats[0].OriginX - 0.5 * 90 * g_sngScaleX);
    EXPECT_EQ(LocalCardPicture(1)->x(), centred) << "the played ten";
    EXPECT_EQ(LocalCardPicture(0)->x(), centred) << "the three left in the hand";
    EXPECT_EQ(Form().ucAlarm->pos(), QPoint(195, 430)); // 250 x 0.78125, 550 x 0.78125
}

TEST_F(SmallScreen, PlaysClockAndBombAreScaled)
{
    // 0.78125 = 800 / 1024. The top seat's four kings go to the top seat itself, so the clock also
    // sits at the top.
    ASSERT_FLOAT_EQ(g_sngScaleX, 0.78125f);
    Report(peers::PlayReport(kTop, kTop, 2, 0, 9,
                             {Card(13, 1), Card(13, 2), Card(13, 4), Card(13, 8)}));
    // The top seat's fan lies 20 pixels lower on a small screen; cards are 80 x 108 scaled.
    const ImageControl *card = Form().cardImage2[0];
    EXPECT_EQ(card->y(), g_Seats[2].OriginY + 20);
    // 80 x 108 scaled is 62.5 x 84.375, which rounds to 63 x 84.
    EXPECT_EQ(card->size(), QSize(63, 84));
    // Four cards: (0.11 * 4 + 0.39) * 90 = 74.7, which scales to 58.36. Adding the fan origin 380
    // scaled and rounded, lrint(296.875) = 297, puts the first card near 355.
    EXPECT_NEAR(card->x(), (0.11 * 4 + 0.39) * 90 * 0.78125 + std::lrint(380 * 0.78125), 1.0);
    EXPECT_EQ(Form().ucTimeFrame->pos(), QPoint(450, 75));
    // The number sits 26 * 0.78125 = 20.3 px in, rounded to 20.
    EXPECT_EQ(Form().Number->pos(), QPoint(450 + 20, 75 + 20));
    EXPECT_EQ(Form().bombPlayer->pos(), QPoint(102, 63));
    EXPECT_EQ(Form().bombPlayer->Stretch(), 4);
}

// --- Blocks that do not fit ---

struct MisfitCase
{
    std::string name;
    // Overwrites one byte of a valid report of a four of sevens.
    std::function<void(QByteArray &)> spoil;
};

class MisfitReport : public PlayReport, public testing::WithParamInterface<MisfitCase>
{};

TEST_P(MisfitReport, IsLeftUnreadAndTraced)
{
    // A left seat's nine sets the table. Then the right seat's bomb report with one spoiled byte
    // must change nothing: not the trick rows, the bomb list, SetUp's multiplier of 1, the play to
    // beat, the card count, the countdown or the window. It must load no picture or sound and be
    // traced exactly once as dropped.
    Report(peers::PlayReport(kLeft, kTop, 2, 0, 1, {Card(9, 1)}));
    const auto trickBefore = g_TrickNow;
    const auto bombsBefore = g_Bombs;
    const int lastType = g_vLastType;
    const int cardsBefore = g_Seats[3].CardCount;
    // The countdown the nine started is stopped, so any restart by the bad report would show.
    g_TimerOn[kSlotPlayCountdown] = false;
    trace_ = TraceLog();

    QByteArray block = peers::PlayReport(kRight, kLocal, 2, 0, 9,
                                         {Card(7, 1), Card(7, 2), Card(7, 4), Card(7, 8)});
    GetParam().spoil(block);
    Report(block);

    EXPECT_EQ(g_TrickNow, trickBefore);
    EXPECT_EQ(g_Bombs, bombsBefore);
    EXPECT_EQ(g_nMultiple, 1);
    EXPECT_EQ(g_vLastType, lastType);
    EXPECT_EQ(g_Seats[3].CardCount, cardsBefore);
    EXPECT_FALSE(g_TimerOn[kSlotPlayCountdown]);
    EXPECT_FALSE(g_bMustAct);
    EXPECT_FALSE(Form().isMinimized());
    EXPECT_TRUE(trace_.Events(QStringLiteral("picture")).empty());
    EXPECT_TRUE(trace_.Events(QStringLiteral("sound")).empty());
    const std::vector<TraceEvent> dropped = trace_.Events(QStringLiteral("dropped"));
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].back(), QStringLiteral("6"));
}

// Byte 17 holds the card count and byte 18 the type, and each card's rank byte sits four bytes
// after the last, at 21, 25, 29 and 33. The spoiled values lie just outside what the play cases
// use: counts 1 to 16, types 1 to 9 and ranks 3 to 16.
INSTANTIATE_TEST_SUITE_P(
    Misfits, MisfitReport,
    testing::Values(
        MisfitCase{"EighteenCards", [](QByteArray &b) { peers::PutByte(b, 17, 18); }},
        MisfitCase{"ACountOf255", [](QByteArray &b) { peers::PutByte(b, 17, 255); }},
        MisfitCase{"APlayOfNoCards", [](QByteArray &b) { peers::PutByte(b, 17, 0); }},
        MisfitCase{"TypeZero", [](QByteArray &b) { peers::PutByte(b, 18, 0); }},
        MisfitCase{"TypeTen", [](QByteArray &b) { peers::PutByte(b, 18, 10); }},
        MisfitCase{"TypeOf255", [](QByteArray &b) { peers::PutByte(b, 18, 255); }},
        MisfitCase{"RankTwoOnTheFirstCard", [](QByteArray &b) { peers::PutByte(b, 21, 2); }},
        MisfitCase{"RankZeroOnACard", [](QByteArray &b) { peers::PutByte(b, 25, 0); }},
        MisfitCase{"RankSeventeenOnTheLastCard", [](QByteArray &b) { peers::PutByte(b, 33, 17); }},
        MisfitCase{"ARankByteOf255", [](QByteArray &b) { peers::PutByte(b, 29, 255); }}),
    [](const testing::TestParamInfo<MisfitCase> &info) { return info.param.name; });

TEST_F(PlayReport, BytesPastTheCardsAndTheUnreadFieldsDoNotMatter)
{
    // A single nine is played to the local seat. Bytes 14, 15, 16 and 19, bytes 25 and 26 in the
    // place of a second card the count does not name, and bytes 100 and 271 are all set to 0xEE.
    // The report still reads as a type 1 play that hands the local seat its turn.
    QByteArray block = peers::PlayReport(kLeft, kLocal, 2, 0, 1, {Card(9, 1)});
    for (int at : {14, 15, 16, 19, 25, 26, 100, 271})
        peers::PutByte(block, at, 0xEE);
    Report(block);
    EXPECT_EQ(g_vLastType, 1);
    EXPECT_TRUE(Form().cardImage1[0]->isVisible());
    EXPECT_TRUE(g_bMyTurn);
}

// --- Screenshots ---

QString ShotPath(const QString &name)
{
    // MORVASK_SCREENSHOT_DIR comes from the build, and the directory is created if it is missing.
    const QString dir = QStringLiteral(MORVASK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Events are processed first so that pending repaints are in the grab. The image is converted to
// one format so that pixels compare as plain values.
QImage Render(MainForm &form)
{
    QApplication::processEvents();
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The share, in percent, of the control's area that the window shows differently without it:
// how much of it the player sees.
int VisibleShare(MainForm &form, QWidget *control)
{
    const QRect area(control->mapTo(&form, QPoint(0, 0)), control->size());
    const QImage with = Render(form);
    control->hide();
    const QImage without = Render(form);
    // The control is shown again, so each call leaves the window as it found it.
    control->show();
    int changed = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2, ++all)
            changed += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
    return all == 0 ? 0 : 100 * changed / all;
}

TEST_F(PlayReport, ScreenshotOfAnotherSeatsPlay)
{
    // The top seat's six-card straight hands the turn to the local seat, so the clock for the
    // local turn is awaited for up to 3 s.
    Report(peers::PlayReport(
        kTop, kLocal, 2, 0, 3,
        {Card(9, 8), Card(8, 4), Card(7, 2), Card(6, 1), Card(5, 8), Card(4, 4)}));
    // trmForUc loads the clock.
    ASSERT_TRUE(peers::WaitUntil([&] { return Form().ucTimeFrame->isVisible(); }, 3000));
    const QImage shot = Render(Form());
    ASSERT_TRUE(shot.save(ShotPath(QStringLiteral("play-report-top-straight.png"))));

    // Each card of the fan shows its face; the last lies whole on top, the others show their
    // uncovered strip.
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const std::uint32_t card[] = {Card(9, 8), Card(8, 4), Card(7, 2),
                                      Card(6, 1), Card(5, 8), Card(4, 4)};
        QLabel face;
        // Faces gives the face id, and PictureId maps it through the card resource set. The loaded
        // GIF must equal the card's pixmap.
        ASSERT_EQ(LoadGifResource(PictureId(g_CardRes, Faces({card[k]})[0]), QStringLiteral("GIF"),
                                  &face),
                  1);
        EXPECT_EQ(Form().cardImage2[std::size_t(k)]->pixmap().toImage(), face.pixmap().toImage());
        // The last card, lying whole, must change at least 40 % of its area when hidden; each
        // covered card at least 10 %.
        EXPECT_GE(VisibleShare(Form(), Form().cardImage2[std::size_t(k)]), k == 5 ? 40 : 10);
    }
    EXPECT_GT(VisibleShare(Form(), Form().ucTimeFrame), 20);
    EXPECT_EQ(Form().Number->text(), QStringLiteral("10"));
}

TEST_F(PlayReport, ScreenshotOfABomb)
{
    // The left seat's four aces go to the local seat. The bomb bubble is 216 + 4 * 1 = 220 at
    // Speak(1), and the multiplier goes from SetUp's 1 to 4.
    Report(peers::PlayReport(kLeft, kLocal, 2, 0, 9,
                             {Card(14, 1), Card(14, 2), Card(14, 4), Card(14, 8)}));
    const QImage shot = Render(Form());
    ASSERT_TRUE(shot.save(ShotPath(QStringLiteral("play-report-bomb.png"))));
    EXPECT_GT(VisibleShare(Form(), Form().bombPlayer), 5) << "the animation over the table";
    EXPECT_GT(VisibleShare(Form(), Form().Speak[1]), 20) << "the bomb bubble at the left seat";
    QLabel bubble;
    ASSERT_EQ(LoadGifResource(220, QStringLiteral("GIF"), &bubble), 1);
    EXPECT_EQ(Form().Speak[1]->size(), bubble.pixmap().size()); // shown whole
    EXPECT_EQ(Form().lblBeishu->text(), QStringLiteral("4"));
}

} // namespace
