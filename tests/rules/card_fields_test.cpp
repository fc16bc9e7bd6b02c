#include "rules/card_fields.h"
#include "rules/seat_position.h"
#include "state/hand_pic_index.h"
#include "state/seats.h"

#include "card_notation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

using rules_test::MakeCard;

struct FieldCase
{
    std::uint32_t value;
    int suitBit, represented, rank, wildFlag, id, suitIndex, picCode;
};

void PrintTo(const FieldCase &c, std::ostream *os)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", c.value);
    *os << buf;
}

class CardFieldsTest : public testing::TestWithParam<FieldCase>
{};

TEST_P(CardFieldsTest, ReadsEachField)
{
    const FieldCase &c = GetParam();
    const auto v = static_cast<CardValue>(c.value);
    EXPECT_EQ(CardSuitBit(v), c.suitBit);
    EXPECT_EQ(CardRepresentedRank(v), c.represented);
    EXPECT_EQ(CardRank(v), c.rank);
    EXPECT_EQ(CardWildFlag(v), c.wildFlag);
    EXPECT_EQ(IsWildCard(v), c.wildFlag == 1);
    EXPECT_EQ(CardId(v), c.id);
    EXPECT_EQ(CardSuitIndex(v), c.suitIndex);
    EXPECT_EQ(CardPicCode(v), c.picCode);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CardFieldsTest,
    testing::Values(
        // 9 of spades, card 37.
        FieldCase{0x25000908u, 8, 0, 9, 0, 37, 3, 57},
        // A wild 7 of hearts that stood for a queen.
        FieldCase{0x110107C4u, 4, 12, 7, 1, 17, 2, 39},
        // Jokers: 17 in place of the rank, never 16 + suit index * 16.
        FieldCase{0x00001001u, 1, 0, 16, 0, 0, 0, 17},
        FieldCase{0x7F001008u, 8, 0, 16, 0, 127, 3, 65},
        // The 2 of diamonds (rank 15).
        FieldCase{0x00000F01u, 1, 0, 15, 0, 0, 0, 15},
        // Outside the data model: a top byte of 128 and more reads as that byte, without
        // overflow; wild flags other than 1 are natural; all-ones reads every field full.
        FieldCase{0x80000502u, 2, 0, 5, 0, 128, 1, 21},
        FieldCase{0xFFFFFFFFu, 15, 15, 255, 15, 255, 3, 303},
        FieldCase{0x00020A02u, 2, 0, 10, 2, 0, 1, 26},
        FieldCase{0x00F10000u, 0, 0, 0, 1, 0, 0, 0}));

TEST(BitIndex, ConvertsBitsAndIndexes)
{
    struct
    {
        int bit, index;
    } const toIndex[] = {{0, 0},  {1, 0},  {2, 1},   {3, 1},  {4, 2},      {8, 3},
                         {15, 3}, {16, 4}, {255, 7}, {-8, 0}, {0x7FFF, 14}};
    for (const auto &c : toIndex)
        EXPECT_EQ(BitToIndex(c.bit), c.index) << "bit " << c.bit;

    struct
    {
        int index, bit;
    } const toBit[] = {{0, 1},      {1, 2},        {2, 4},        {3, 8},         {-1, 1},
                       {-32768, 1}, {30, 1 << 30}, {31, 1 << 30}, {1000, 1 << 30}};
    for (const auto &c : toBit)
        EXPECT_EQ(IndexToBit(c.index), c.bit) << "index " << c.index;

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(BitToIndex(IndexToBit(i)), i);
}

TEST(SeatPosition, CountsSeatsOnFromTheLocalSeat)
{
    struct
    {
        int seat, local, position;
    } const cases[] = {
        {1, 1, 0},
        {2, 1, 1},
        {4, 1, 2},
        {8, 1, 3}, // local seat 1
        {4, 4, 0},
        {8, 4, 1},
        {1, 4, 2},
        {2, 4, 3}, // local seat 4
        {1, 8, 1},
        {8, 8, 0}, // one step higher wraps from 8 to 1
        {1, 0, 0},
        {8, 0, 3}, // local seat not known yet
        // Bytes that are no seat bit still give a position the tables have.
        {1, 128, 1},
        {0, 64, 2},
        {255, 1, 3},
        {1, 255, 1},
        {-5, 8, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ScreenPosition(c.seat, c.local), c.position)
            << "seat " << c.seat << " seen from " << c.local;
    }

    g_Seats[0].SeatBit = 2;
    EXPECT_EQ(ScreenPosition(2), 0);
    EXPECT_EQ(ScreenPosition(4), 1);
    EXPECT_EQ(ScreenPosition(1), 3);
    g_Seats[0].SeatBit = 0;
}

class HandPicIndex : public testing::Test
{
protected:
    void TearDown() override { g_Seats[0] = SeatRecord{}; }
};

TEST_F(HandPicIndex, FindsOnlyHeldSlots)
{
    EXPECT_FALSE(IsHandPicIndex(0)) << "empty hand";

    SeatRecord &hand = g_Seats[0];
    for (int i = 0; i < 33; ++i)
        hand.Cards[i] = {MakeCard(5, 1, 0, i), 40 + i};
    hand.CardCount = 3;
    EXPECT_TRUE(IsHandPicIndex(40));
    EXPECT_TRUE(IsHandPicIndex(42));
    EXPECT_FALSE(IsHandPicIndex(43)) << "slot 3 is not held";
    EXPECT_FALSE(IsHandPicIndex(0));

    hand.CardCount = 0;
    EXPECT_FALSE(IsHandPicIndex(40));

    // A count beyond the 33 slots reads no further than the last slot.
    hand.CardCount = 1000;
    EXPECT_TRUE(IsHandPicIndex(72));
    EXPECT_FALSE(IsHandPicIndex(73));
    hand.CardCount = -4;
    EXPECT_FALSE(IsHandPicIndex(40));
}

} // namespace
