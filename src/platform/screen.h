#pragma once
// The size of the primary screen, in the pixels widgets are laid out in (device-independent
// pixels; the same as device pixels at a scale of 1).
namespace platform {

struct ScreenSize
{
    int width = 0;
    int height = 0;
};

// 0 x 0 when there is no screen (no GUI application).
ScreenSize PrimaryScreenSize();

} // namespace platform
