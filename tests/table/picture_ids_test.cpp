#include "table/controls/picture_ids.h"
#include "table/controls/scale.h"

#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The expected tables are built from the inventory of the pictures (which picture shows what),
// element by element, not from the rule the tables are filled by.
using Table = std::map<int, int>; // element -> picture id; elements not listed are empty

constexpr int kDiamonds = 0, kClubs = 1, kHearts = 2, kSpades = 3;
constexpr int kAce = 14, kTwo = 15;

int Code(int suit, int rank)
{
    return 16 * suit + rank;
}

// Large faces: per suit the pictures of 3 up to 2 in a row of thirteen ids.
Table LargeCards()
{
    Table t;
    const std::pair<int, int> firstIds[] = {
        {kDiamonds, 3}, {kClubs, 19}, {kHearts, 35}, {kSpades, 51}};
    for (const auto &[suit, first] : firstIds) {
        int id = first;
        for (int rank = 3; rank <= kTwo; ++rank)
            t[Code(suit, rank)] = id++;
    }
    t[16] = 16; // black joker
    t[17] = 17; // coloured joker
    t[18] = 18; // wild-card face
    return t;
}

// Small faces: per suit thirteen ids in the order A, 2, 3 ... K.
Table SmallCards()
{
    Table t;
    const std::pair<int, int> firstIds[] = {
        {kDiamonds, 301}, {kClubs, 314}, {kHearts, 327}, {kSpades, 340}};
    const std::vector<int> order = {kAce, kTwo, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (const auto &[suit, first] : firstIds) {
        int id = first;
        for (int rank : order)
            t[Code(suit, rank)] = id++;
    }
    t[16] = 353;
    t[17] = 354;
    t[18] = 355;
    return t;
}

Table IdRun(int count, int first)
{
    Table t;
    for (int k = 0; k < count; ++k)
        t[k] = first + k;
    return t;
}

template<std::size_t N>
void ExpectTable(const char *name, const std::array<QString, N> &table, const Table &expected)
{
    for (std::size_t k = 0; k < N; ++k) {
        const auto it = expected.find(static_cast<int>(k));
        const QString want = it == expected.end() ? QString() : QString::number(it->second);
        EXPECT_EQ(table[k].toStdString(), want.toStdString()) << name << "(" << k << ")";
    }
}

struct ScreenCase
{
    const char *name;
    float scale;
    Table cards;
    Table buttons;
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

Table SmallButtons()
{
    Table t = IdRun(20, 150);
    // The send button keeps its large pictures; chat .. exit use the small ones 283..300.
    for (int k = 2; k < 20; ++k)
        t[k] = 283 + (k - 2);
    return t;
}

class PictureIdTables : public testing::TestWithParam<ScreenCase>
{
protected:
    void TearDown() override { g_sngScaleX = 1.0f; }
};

TEST_P(PictureIdTables, MatchTheInventory)
{
    const ScreenCase &c = GetParam();
    g_sngScaleX = c.scale;
    InitPictureIds();
    ExpectTable("g_CardRes", g_CardRes, c.cards);
    ExpectTable("g_ButtonRes", g_ButtonRes, c.buttons);
    ExpectTable("g_DialogRes", g_DialogRes, IdRun(8, 170));
    ExpectTable("g_OpRes", g_OpRes, IdRun(15, 178));
    // The alarm bubbles of the left, top and right seat.
    ExpectTable("g_BubbleRes", g_BubbleRes, {{6, 221}, {7, 225}, {8, 229}});
    ExpectTable("g_AvatarRes", g_AvatarRes, IdRun(20, 240));
    ExpectTable("g_ReadyRes", g_ReadyRes, IdRun(3, 280));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PictureIdTables,
    testing::Values(ScreenCase{"large", 1.0f, LargeCards(), IdRun(20, 150)},
                    ScreenCase{"small", 800.0f / 1024.0f, SmallCards(), SmallButtons()},
                    // Anything but exactly 1.0 is a small screen.
                    ScreenCase{"almost_large", 0.999f, SmallCards(), SmallButtons()}),
    [](const testing::TestParamInfo<ScreenCase> &info) { return std::string(info.param.name); });

TEST(PictureIds, NamedPictures)
{
    struct Case
    {
        float scale;
        int code;
        const char *id;
    };
    const Case cards[] = {
        {1.0f, Code(kHearts, kTwo), "47"},     {0.78125f, Code(kHearts, kTwo), "328"},
        {0.78125f, Code(kHearts, 3), "329"},   {0.78125f, Code(kHearts, kAce), "327"},
        {0.78125f, Code(kSpades, 13), "352"},  {1.0f, Code(kDiamonds, 3), "3"},
        {0.78125f, Code(kDiamonds, 3), "303"},
    };
    for (const Case &c : cards) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " code " << c.code);
        g_sngScaleX = c.scale;
        InitPictureIds();
        EXPECT_EQ(g_CardRes[c.code].toStdString(), c.id);
    }
    g_sngScaleX = 0.78125f;
    InitPictureIds();
    EXPECT_EQ(g_ButtonRes[0], QString("150"));
    EXPECT_EQ(g_ButtonRes[2], QString("283"));
    g_sngScaleX = 1.0f;
}

TEST(PictureIds, LookUpsOutsideATableGiveNoPicture)
{
    g_sngScaleX = 1.0f;
    InitPictureIds();
    EXPECT_EQ(PictureId(g_CardRes, Code(kClubs, 3)), 19);
    EXPECT_EQ(PictureId(g_AvatarRes, 19), 259);
    EXPECT_EQ(PictureId(g_ReadyRes, 2), 282);
    for (int index : {-1, 64, 255, 1 << 20, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(PictureId(g_CardRes, index), 0);
        EXPECT_EQ(PictureId(g_AvatarRes, index), 0);
    }
    // Elements that name no picture: card codes 0..2 and the gaps between the suits, the
    // unused bubbles, the fourth ready badge.
    for (int code : {0, 1, 2, 32, 33, 34, 48, 49, 50})
        EXPECT_EQ(PictureId(g_CardRes, code), 0) << code;
    EXPECT_EQ(PictureId(g_BubbleRes, 5), 0);
    EXPECT_EQ(PictureId(g_BubbleRes, 38), 0);
    EXPECT_EQ(PictureId(g_ReadyRes, 3), 0);
    EXPECT_EQ(PictureId(g_AvatarRes, 20), 0);
}

} // namespace
