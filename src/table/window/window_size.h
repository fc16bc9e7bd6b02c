#pragma once
// How the table window fits the screen: the 1024x768 table surface Pic1 fills a screen up to
// that size; on a larger screen the window gets the fixed size of the design plus its frame
// (796 pixels high, 1040 wide) in each direction that is larger, and the frame is painted.
// A screen smaller than the design in either direction gets the small table.
#include <QRect>

struct WindowFit
{
    QRect window;           // the window's frame, at the screen's top left
    QRect pic1;             // Pic1 inside the window
    bool frameTop = false;  // painted frame for the height (screen taller than 768)
    bool frameSide = false; // painted frame for the width (screen wider than 1024)
    bool smallTable = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kFramedHeight = 11940 / kTwipsPerPixel; // 796
inline constexpr int kFramedWidth = 15600 / kTwipsPerPixel;  // 1040
inline constexpr int kFrameTop = 300 / kTwipsPerPixel;       // 20: the title band
inline constexpr int kFrameSide = 120 / kTwipsPerPixel;      // 8: the borders

WindowFit FitWindowToScreen(int screenWidth, int screenHeight);
