/*
 * Reads the millisecond clock from the test source when one is set, else from the steady clock's
 * count since its epoch. The count is truncated to its low 32 bits, which is what makes readings
 * wrap.
 */
#include "platform/clock.h"

#include <chrono>
#include <utility>

namespace platform {
namespace {
std::function<std::uint32_t()> &TickSource()
{
    static std::function<std::uint32_t()> source;
    return source;
}
} // namespace

std::uint32_t TickCountMs()
{
    if (const auto &source = TickSource())
        return source();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetTickSourceForTesting(std::function<std::uint32_t()> source)
{
    TickSource() = std::move(source);
}

} // namespace platform
