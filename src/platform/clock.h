#pragma once
// The system's millisecond clock: a 32-bit count that wraps after about 49.7 days. Code that
// measures spans subtracts two readings as unsigned numbers, which stays right across a wrap.
#include <cstdint>
#include <functional>

namespace platform {

std::uint32_t TickCountMs();

// Tests drive the clock: a source replaces the real one until it is reset with nullptr.
void SetTickSourceForTesting(std::function<std::uint32_t()> source);

} // namespace platform
