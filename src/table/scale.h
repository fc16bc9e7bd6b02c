#pragma once
// The layout scale factor of the table: every Left and Width of the 1024x768 design is
// multiplied by it. 1.0 on a screen of at least 1024x768, 800/1024 on a smaller one; the
// start-up sets it before anything is laid out or a picture table is filled.
inline float g_sngScaleX = 1.0f;
