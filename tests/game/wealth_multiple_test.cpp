// The smallest wealth multiplier of the table.
#include "game/seats/wealth_multiple.h"
#include "state/data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

TEST(WealthMultiple, SmallestPositiveOrZero)
{
    struct Case
    {
        std::array<std::int32_t, 4> m;
        std::int32_t expected;
    };
    // Zeros and negatives are skipped: {-4,0,7,-1} gives 7, the only positive entry, and all zeros
    // give 0.
    for (const Case &c : {Case{{0, 5, 3, 0}, 3}, Case{{2, 5, 3, 4}, 2}, Case{{0, 0, 0, 0}, 0},
                          Case{{-4, 0, 7, -1}, 7}, Case{{9, 0, 0, 0}, 9}}) {
        SCOPED_TRACE(testing::Message()
                     << c.m[0] << ',' << c.m[1] << ',' << c.m[2] << ',' << c.m[3]);
        g_WealthMultiple = c.m;
        EXPECT_EQ(GetMinWealthMultiple(), c.expected);
    }
    // Clears the shared global so that later tests do not start from the last case's multipliers.
    g_WealthMultiple = {};
}

} // namespace
