/*
 * Fills all four seats as a dealt hand leaves them, runs a reset function, and checks what it
 * clears and what it keeps. The suite runs twice, once each with ResetPlayerState and
 * ResetPlayerState2, so both must behave the same. Only the first six card slots' picture indices
 * (to -1), each seat's card count, g_nInfoCount and g_bInGame may change. Names, seat bits,
 * origins, card values and slots 6..32 must keep the values FillSeats gave them.
 */
#include "state/data.h"
#include "state/player_state_reset.h"
#include "state/seats.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Seats as a dealt hand leaves them: every slot with a picture, names and bits set.
void FillSeats()
{
    for (int p = 0; p < 4; ++p) {
        SeatRecord &s = g_Seats[static_cast<std::size_t>(p)];
        s.Name = QStringLiteral("player%1").arg(p);
        s.SeatBit = static_cast<std::uint8_t>(1 << p);
        s.OriginX = 10 * p;
        s.OriginY = 20 * p;
        // Slot i gets value 0x0300 + i and picture i + 1, so a kept picture reads i + 1 and can't
        // be mistaken for the cleared -1.
        for (int i = 0; i < 33; ++i)
            s.Cards[static_cast<std::size_t>(i)] = {0x0300 + i, i + 1};
        s.CardCount = 12 + p;
    }
    g_nInfoCount = 3;
    g_bInGame = true;
}

class PlayerStateReset : public testing::TestWithParam<void (*)()>
{
protected:
    void TearDown() override
    {
        // The seats and counters are shared globals; clearing them here keeps the second instance
        // from starting with what the first left.
        g_Seats = {};
        g_nInfoCount = 0;
        g_bInGame = false;
    }
};

TEST_P(PlayerStateReset, ClearsTheFirstSixSlotsCountsAndGameFlagOnly)
{
    FillSeats();
    GetParam()();
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(testing::Message() << "position " << p);
        const SeatRecord &s = g_Seats[static_cast<std::size_t>(p)];
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(s.Cards[static_cast<std::size_t>(i)].PicIndex, -1) << "slot " << i;
        for (int i = 6; i < 33; ++i)
            EXPECT_EQ(s.Cards[static_cast<std::size_t>(i)].PicIndex, i + 1) << "slot " << i;
        // Slot 0 is one of the cleared slots, so its value staying shows the reset touches the
        // picture index alone.
        EXPECT_EQ(s.Cards[0].Value, 0x0300) << "card values stay";
        EXPECT_EQ(s.CardCount, 0);
        EXPECT_EQ(s.Name, QStringLiteral("player%1").arg(p));
        EXPECT_EQ(s.SeatBit, 1 << p);
        EXPECT_EQ(s.OriginX, 10 * p);
    }
    EXPECT_EQ(g_nInfoCount, 0);
    EXPECT_FALSE(g_bInGame);
}

INSTANTIATE_TEST_SUITE_P(BothNames, PlayerStateReset,
                         testing::Values(&ResetPlayerState, &ResetPlayerState2),
                         [](const auto &info) {
                             // Index 0 is ResetPlayerState because that is the order
                             // testing::Values lists them.
                             return std::string(info.index == 0 ? "ResetPlayerState"
                                                                : "ResetPlayerState2");
                         });

} // namespace
