#pragma once
// The size of the primary screen, in the pixels widgets are laid out in (device-independent
// pixels; the same as device pixels at a scale of 1), and where it lies on the virtual desktop.
namespace platform {

struct ScreenSize
{
    int width = 0;
    int height = 0;
    // The screen's top left corner on the virtual desktop: the origin only when the primary
    // screen is the leftmost and topmost one.
    int x = 0;
    int y = 0;
};

// 0 x 0 at (0, 0) when there is no screen (no GUI application).
ScreenSize PrimaryScreenSize();

} // namespace platform
