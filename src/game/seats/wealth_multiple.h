#pragma once
// The table's wealth multiplier as the multiplier label shows it.
#include <cstdint>

// The smallest positive value of g_WealthMultiple; 0 when no seat has one.
std::int32_t GetMinWealthMultiple();
