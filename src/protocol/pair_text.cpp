/*
 * Reads double-byte characters two bytes at a time. The bounds are clamped to the block, and an
 * odd trailing byte is never read.
 */
#include "protocol/pair_text.h"

#include "platform/gbk_text.h"

#include <cstdint>

QString PairText(const InstructionBlock &block, int first, int last)
{
    QString text;
    if (first < 0)
        first = 0;
    if (last > kBlockSize - 1)
        last = kBlockSize - 1;
    for (int i = first; i + 1 <= last && block[i] != 0; i += 2)
        text.append(platform::GbkCodeToChar(std::uint16_t(block[i] << 8 | block[i + 1])));
    return text;
}
