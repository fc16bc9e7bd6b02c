/*
 * Derives the window and Pic1 rectangles from the screen, one direction at a time, and flags the
 * small table.
 */
#include "table/window/window_size.h"

WindowFit FitWindowToScreen(int screenWidth, int screenHeight)
{
    WindowFit fit;
    int height = screenHeight;
    int pic1Top = 0;
    int pic1Height = screenHeight;
    if (screenHeight > 768) {
        fit.frameTop = true;
        height = kFramedHeight;
        pic1Top = kFrameTop;
        pic1Height = height - kFrameTop - kFrameSide;
    }
    int width = screenWidth;
    int pic1Left = 0;
    int pic1Width = screenWidth;
    if (screenWidth > 1024) {
        fit.frameSide = true;
        width = kFramedWidth;
        pic1Left = kFrameSide;
        pic1Width = width - 2 * kFrameSide;
    }
    fit.window = QRect(0, 0, width, height);
    fit.pic1 = QRect(pic1Left, pic1Top, pic1Width, pic1Height);
    // Small whenever either side is below the design. For example, 1280x720 gets the framed width
    // of 1040 and the unframed height of 720, yet still the small table scaled by 800/1024 and
    // 600/768.
    fit.smallTable = !(screenHeight >= 768 && screenWidth >= 1024);
    if (fit.smallTable) {
        fit.scaleX = 800.0f / 1024.0f;
        fit.scaleY = 600.0f / 768.0f;
    }
    return fit;
}
