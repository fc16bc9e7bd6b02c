#pragma once
// The layout scale factors of the table: every Left and Width of the 1024x768 design is
// multiplied by g_sngScaleX, every Top and Height by g_sngScaleY. Both 1.0 on a screen of at
// least 1024x768; 800/1024 and 600/768 (both 0.78125) on a smaller one. The start-up sets them
// before anything is laid out or a picture table is filled.
#include <cmath>

inline float g_sngScaleX = 1.0f;
inline float g_sngScaleY = 1.0f;

// A design value times a scale factor, as a control holds it: rounded to the nearest pixel.
inline int Scaled(float design, float scale)
{
    return int(std::lround(design * scale));
}
