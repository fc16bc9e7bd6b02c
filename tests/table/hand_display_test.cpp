// Showing cards: which face a card code draws (and which codes end the table), the sort of a
// hand and its drawing, the optional move of a picture load and the file test.
#include "laid_out_table.h"

#include "rules/card_fields.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/display/hand_display.h"
#include "table/main_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace table_test;

// Loads the picture through the table's own GIF loader into a throwaway label and returns it as an
// image. Any result from the loader other than 1 yields a null image.
QImage Picture(int id)
{
    QLabel probe;
    if (LoadGifResource(id, QStringLiteral("GIF"), &probe) != 1)
        return {};
    return probe.pixmap().toImage();
}

// Each test gets a fresh table laid out for the second player screen, the design's own 1024x768
// size.
class HandDisplayTest : public testing::Test
{
protected:
    void SetUp() override { form = LaidOutTable(PlayerScreens()[1]); }
    void TearDown() override
    {
        form.reset();
        // Cleared because the sort cases set it, and any later test would otherwise inherit an
        // active wild.
        g_bWildActive = false;
    }
    std::unique_ptr<MainForm> form;
};

// One row of the code table: the code passed to ShowCard, the picture expected on the card, and
// whether the code must raise CardCodeRefused.
struct CodeCase
{
    int code;
    int face; // picture id drawn, 0 for none
    bool refused;
};

TEST_F(HandDisplayTest, ShowCardDrawsTheFaceOfEachCodeOrNothing)
{
    // Rows fall into three outcomes: a face drawn (the four joker codes 17, 33, 49 and 65 all draw
    // face 17), no face and no complaint (81, 127, 100 and -20), and a refusal, which must also
    // leave the window minimised.
    const CodeCase cases[] = {
        {47, 47, false}, {3, 3, false},   {63, 63, false}, {16, 16, false},  {17, 17, false},
        {18, 18, false}, {33, 17, false}, {49, 17, false}, {65, 17, false}, // jokers of any suit
        {81, 0, false},  {127, 0, false}, {100, 0, false}, // valid codes without a face
        {2, 0, true},    {0, 0, true},    {32, 0, true},   {50, 0, true},    {98, 0, true},
        {128, 0, true},  {-1, 0, true},   {-20, 0, false}, {30000, 0, true},
    };
    int refusedSeen = 0;
    int lastRefused = -999;
    // Counts each refusal and keeps the last refused code, so a row can check both that exactly
    // one refusal came and which code it named.
    QObject::connect(form.get(), &MainForm::CardCodeRefused, form.get(), [&](int code) {
        ++refusedSeen;
        lastRefused = code;
    });
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.code);
        // Restored before each row because a refused code leaves the window minimised, and every
        // row checks isMinimized against its own flag.
        form->showNormal();
        QApplication::processEvents();
        ImageControl *card = form->cardImage0[5];
        // Cleared so a face left by the previous row cannot pass as this row's drawing.
        card->ClearPicture();
        // Counting from here keeps earlier rows' refusals out of this row's check.
        const int before = refusedSeen;
        ShowCard(0, 5, c.code);
        if (c.face) {
            EXPECT_EQ(card->pixmap().toImage(), Picture(c.face));
        } else {
            EXPECT_TRUE(card->pixmap().isNull());
        }
        EXPECT_EQ(refusedSeen - before, c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(lastRefused, c.code);
        }
        // A refusal and a minimised window go together: only rows marked refused expect the window
        // minimised after ShowCard.
        EXPECT_EQ(form->isMinimized(), c.refused);
    }
}

TEST_F(HandDisplayTest, ShowCardIgnoresPositionsAndElementsThatDoNotExist)
{
    for (int p = 0; p < 4; ++p)
        for (ImageControl *card : *form->CardImages(p))
            card->ClearPicture();
    // Each of these four calls names a position outside 0..3 or an element past the end of the
    // array, and none may draw on any card of any position.
    ShowCard(4, 0, 47);
    ShowCard(-1, 0, 47);
    ShowCard(0, 17, 47);
    ShowCard(1, -1, 47);
    for (int p = 0; p < 4; ++p)
        for (ImageControl *card : *form->CardImages(p))
            EXPECT_TRUE(card->pixmap().isNull());
    // Element 16 of position 3 is still in range, so the same code draws there, which shows the
    // calls above were ignored only for being out of range.
    ShowCard(3, 16, 47);
    EXPECT_EQ(form->cardImage3[16]->pixmap().toImage(), Picture(47));
}

// On the small screen every joker code draws picture 354 in place of face 17, and none of them is
// refused, so the window stays up.
TEST(HandDisplaySmallScreenTest, AJokerOfAnySuitShowsTheSmallJokerFace)
{
    auto form = LaidOutTable(PlayerScreens()[2]);
    for (const int code : {17, 33, 49, 65}) {
        form->cardImage1[0]->ClearPicture();
        ShowCard(1, 0, code);
        EXPECT_EQ(form->cardImage1[0]->pixmap().toImage(), Picture(354)) << code;
    }
    EXPECT_FALSE(form->isMinimized());
}

// The hand as dealt, the wild rank and whether the wild is active, and the order the sort must
// leave; name labels the instantiated case.
struct SortCase
{
    std::string name;
    std::vector<CardValue> hand;
    int wildRank;
    bool wildActive;
    std::vector<CardValue> sorted;
};

// Prints only the name, so a failing case reads as its label.
void PrintTo(const SortCase &c, std::ostream *os)
{
    *os << c.name;
}

class SortAndShowHandTest : public HandDisplayTest, public testing::WithParamInterface<SortCase>
{};

// Slot i starts with picture index n-1-i, placed at x = 100 + 20i; after the sort slot i must hold
// the i-th sorted value yet keep its picture index and place, so the values move among fixed
// pictures that are redrawn. With n = 5, slot 0 keeps picture 4 at x 100 and slot 4 keeps picture
// 0 at x 180.
TEST_P(SortAndShowHandTest, SortsTheValuesAndRedrawsEachSlotInItsPlace)
{
    const SortCase &c = GetParam();
    g_nWildRank = c.wildRank;
    g_bWildActive = c.wildActive;
    SeatRecord &seat = g_Seats[0];
    const int n = int(c.hand.size());
    seat.CardCount = n;
    // Pictures in reverse order, each at a place of its own on the hand line.
    const int line = g_nHandTop;
    for (int i = 0; i < n; ++i) {
        seat.Cards[std::size_t(i)] = {c.hand[std::size_t(i)], n - 1 - i};
        form->cardImage0[std::size_t(n - 1 - i)]->move(100 + 20 * i, line);
    }
    SortAndShowHand(0, n);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const CardSlot &slot = seat.Cards[std::size_t(i)];
        EXPECT_EQ(slot.Value, c.sorted[std::size_t(i)]);
        EXPECT_EQ(slot.PicIndex, n - 1 - i);
        ImageControl *card = form->cardImage0[std::size_t(slot.PicIndex)];
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->pos(), QPoint(100 + 20 * i, line));
        // Every joker shows the one joker face.
        const int code = CardRank(slot.Value) == kRankJoker ? 17 : CardPicCode(slot.Value);
        EXPECT_EQ(card->pixmap().toImage(), Picture(PictureId(g_CardRes, code)));
    }
}

// Card(7, 2, true) packs to 0x00010702: rank 7, suit bit 2 and the wild flag at bit 16.
const CardValue kW = Card(7, 2, true); // a Quon card printed 7
// Ranks sort descending and equal ranks go spades, hearts, clubs, diamonds (suit bits 8, 4, 2, 1);
// kW with wild rank 7 active comes first, and with the wild inactive it sorts as a 7 between the
// 13 and the 5s. Jokers, rank 16, lead, and of two jokers the one dealt later ends in slot 0.
INSTANTIATE_TEST_SUITE_P(
    Hands, SortAndShowHandTest,
    testing::Values(SortCase{"WildRankFirstOnceNamed",
                             {Card(5, 8), kW, Card(15, 4), Card(13, 1), Card(5, 4)},
                             7,
                             true,
                             {kW, Card(15, 4), Card(13, 1), Card(5, 8), Card(5, 4)}},
                    SortCase{"WildRankSortsByItsPrintedRankBeforeTheVexarIsNamed",
                             {Card(5, 8), kW, Card(15, 4), Card(13, 1), Card(5, 4)},
                             7,
                             false,
                             {Card(15, 4), Card(13, 1), kW, Card(5, 8), Card(5, 4)}},
                    SortCase{"AJokerTakesSlotZeroAndTheWildCardItsSlot",
                             {Card(3, 8), Card(16, 1), Card(7, 1)},
                             7,
                             true,
                             {Card(16, 1), Card(7, 1), Card(3, 8)}},
                    SortCase{"WithTwoJokersTheLaterEndsInSlotZero",
                             {Card(5, 1), Card(16, 1), Card(16, 2)},
                             9,
                             true,
                             {Card(16, 2), Card(16, 1), Card(5, 1)}},
                    SortCase{"EqualRanksSpadesHeartsClubsDiamonds",
                             {Card(9, 1), Card(9, 8), Card(9, 2), Card(9, 4), Card(10, 1)},
                             0,
                             false,
                             {Card(10, 1), Card(9, 8), Card(9, 4), Card(9, 2), Card(9, 1)}}),
    [](const testing::TestParamInfo<SortCase> &info) { return info.param.name; });

// Seat 3 is filled over every slot with ranks cycling 3..15, suit bits cycling 1, 2, 4, 8 and
// picture indices cycling 0..16.
TEST_F(HandDisplayTest, TheCountIsClampedToTheSlotsASeatHas)
{
    SeatRecord &seat = g_Seats[3];
    for (std::size_t i = 0; i < seat.Cards.size(); ++i)
        seat.Cards[i] = {Card(3 + int(i % 13), 1 << (i % 4)), int(i % 17)};
    seat.CardCount = int(seat.Cards.size());
    SortAndShowHand(3, 1000); // sorts the 33 slots, reads nothing beyond them
    for (std::size_t i = 1; i < seat.Cards.size(); ++i)
        EXPECT_GE(CardRank(seat.Cards[i - 1].Value), CardRank(seat.Cards[i].Value)) << i;

    const CardSlot first = seat.Cards[0];
    // A negative count sorts nothing, so slot 0 still holds the highest card left there by the
    // sort above.
    SortAndShowHand(3, -5);
    EXPECT_EQ(seat.Cards[0].Value, first.Value);
    SortAndShowHand(7, 5); // no such position: nothing happens
}

// In Qt a widget later in its parent's children list is stacked above earlier ones, so a larger
// index here means drawn in front after RevealHand raises the cards of position 3.
TEST_F(HandDisplayTest, ShowingAHandKeepsTheLocationStripAndTabsInFront)
{
    RevealHand(3, {Card(14, 8), Card(13, 8), Card(12, 8)});
    const QObjectList &order = form->Pic1->children();
    const auto at = [&](QObject *o) { return order.indexOf(o); };
    EXPECT_GT(at(form->imgword2), at(form->cardImage3[2]));
    EXPECT_GT(at(form->imgword1), at(form->imgLocation));
    EXPECT_GT(at(form->Location), at(form->imgLocation));
}

// With the default arguments the image gets the picture but keeps its place; the extra arguments
// give a state index, a value to note there and a new left edge.
TEST_F(HandDisplayTest, LoadImageResourceMovesAndNotesWhenAsked)
{
    ImageControl *img = form->imgword1;
    const QPoint before = img->pos();
    EXPECT_TRUE(LoadImageResource(518, QStringLiteral("GIF"), {}, img, 3));
    EXPECT_EQ(img->pixmap().toImage(), Picture(518));
    EXPECT_EQ(img->pos(), before);

    // Zeroed so the 7 found at index 3 can only come from this call.
    g_PicState.fill(0);
    EXPECT_TRUE(LoadImageResource(516, QStringLiteral("GIF"), {}, img, 3, 7, 12));
    EXPECT_EQ(img->pixmap().toImage(), Picture(516));
    // Only the left edge changes: x becomes 12 and the top is kept.
    EXPECT_EQ(img->pos(), QPoint(12, before.y()));
    EXPECT_EQ(g_PicState[3], 7);

    // An index outside the states notes nothing; a missing picture leaves the image as it was.
    EXPECT_TRUE(LoadImageResource(99999, QStringLiteral("GIF"), {}, img, 11, 5));
    EXPECT_EQ(img->pixmap().toImage(), Picture(516));
    // Checking every state shows that index 11 wrote 5 nowhere in the array.
    for (const int s : g_PicState)
        EXPECT_NE(s, 5);
}

// A file info.qdx and a folder records.qdx are made; only the file counts as found, and its name
// must equal the expected name exactly, case included.
TEST(DirMatchesTest, TheFirstFileFoundMustCarryTheNameExactly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("info.qdx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder whose name fits the pattern, to show that only files are matched.
    QDir(dir.path()).mkdir(QStringLiteral("records.qdx"));

    EXPECT_TRUE(DirMatches(dir.filePath(QStringLiteral("info.qdx")), QStringLiteral("info.qdx")));
    // The wildcard finds info.qdx as the first file, and that name matches the expected one.
    EXPECT_TRUE(DirMatches(dir.filePath(QStringLiteral("*.qdx")), QStringLiteral("info.qdx")));
    EXPECT_FALSE(DirMatches(dir.filePath(QStringLiteral("info.qdx")), QStringLiteral("INFO.QDX")));
    EXPECT_FALSE(
        DirMatches(dir.filePath(QStringLiteral("missing.qdx")), QStringLiteral("missing.qdx")));
    EXPECT_FALSE(
        DirMatches(dir.filePath(QStringLiteral("records.qdx")), QStringLiteral("records.qdx")));
    // A bare folder path with an empty expected name gives false.
    EXPECT_FALSE(DirMatches(dir.path() + QStringLiteral("/"), QString()));
}

} // namespace
