/*
 * Converts clamped hundredths of a decibel to linear volume: -2000 gives 0.1.
 */
#include "platform/sound_device.h"

#include <algorithm>
#include <cmath>

namespace platform {

double HundredthsDbToLinear(int value)
{
    const int clamped = std::clamp(value, -10000, 0);
    return std::pow(10.0, clamped / 2000.0);
}

} // namespace platform
