// Fitting the table window to the screen: window and surface rectangles, the painted frame and
// the scale factors for each kind of screen.
#include "table/window/window_size.h"

#include <QRect>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FitCase
{
    int screenWidth;
    int screenHeight;
    QRect window;
    QRect pic1;
    bool frameTop;
    bool frameSide;
    float scale;
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.screenWidth << "x" << c.screenHeight;
}

class FitWindowToScreenTest : public testing::TestWithParam<FitCase>
{};

TEST_P(FitWindowToScreenTest, SizesWindowSurfaceAndScale)
{
    const FitCase &c = GetParam();
    const WindowFit fit = FitWindowToScreen(c.screenWidth, c.screenHeight);
    EXPECT_EQ(fit.window, c.window);
    EXPECT_EQ(fit.pic1, c.pic1);
    EXPECT_EQ(fit.frameTop, c.frameTop);
    EXPECT_EQ(fit.frameSide, c.frameSide);
    EXPECT_FLOAT_EQ(fit.scaleX, c.scale);
    EXPECT_FLOAT_EQ(fit.scaleY, c.scale);
    EXPECT_EQ(fit.smallTable, c.scale < 1.0f);
}

constexpr float kSmall = 0.78125f;

INSTANTIATE_TEST_SUITE_P(
    Screens, FitWindowToScreenTest,
    testing::Values(
        // Spans the screen, no frame, full scale.
        FitCase{1024, 768, {0, 0, 1024, 768}, {0, 0, 1024, 768}, false, false, 1.0f},
        // Larger both ways: 1040x796 with the frame painted for each direction.
        FitCase{1280, 1024, {0, 0, 1040, 796}, {8, 20, 1024, 768}, true, true, 1.0f},
        // Smaller: screen-sized, small table.
        FitCase{800, 600, {0, 0, 800, 600}, {0, 0, 800, 600}, false, false, kSmall},
        // Wider but lower: 1040 wide, screen high, small table.
        FitCase{1280, 720, {0, 0, 1040, 720}, {8, 0, 1024, 720}, false, true, kSmall},
        // Taller but narrower.
        FitCase{1000, 900, {0, 0, 1000, 796}, {0, 20, 1000, 768}, true, false, kSmall},
        // One pixel short in either direction is already the small table.
        FitCase{1023, 768, {0, 0, 1023, 768}, {0, 0, 1023, 768}, false, false, kSmall},
        FitCase{1024, 767, {0, 0, 1024, 767}, {0, 0, 1024, 767}, false, false, kSmall},
        FitCase{1920, 1080, {0, 0, 1040, 796}, {8, 20, 1024, 768}, true, true, 1.0f}));

} // namespace
