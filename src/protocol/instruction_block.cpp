#include "protocol/instruction_block.h"

#include "platform/gbk_text.h"

#include <QChar>

#include <algorithm>
#include <string>

namespace {

std::uint32_t ByteAt(const InstructionBlock &block, int i)
{
    return i >= 0 && i < kBlockSize ? block[i] : 0u;
}

// A field's bounds cut to the block; false when nothing of it lies inside.
bool ClampField(int &first, int &last)
{
    first = std::max(first, 0);
    last = std::min(last, kBlockSize - 1);
    return first <= last;
}

} // namespace

std::int32_t ReadLE32(const InstructionBlock &block, int offset)
{
    // Assembled unsigned, so a top byte of 0x80 or more cannot overflow; the conversion keeps
    // the bit pattern (two's complement).
    const std::uint32_t u = ByteAt(block, offset) | ByteAt(block, offset + 1) << 8 |
                            ByteAt(block, offset + 2) << 16 | ByteAt(block, offset + 3) << 24;
    return static_cast<std::int32_t>(u);
}

std::int32_t ReadBE32(const InstructionBlock &block, int offset)
{
    const std::uint32_t u = ByteAt(block, offset) << 24 | ByteAt(block, offset + 1) << 16 |
                            ByteAt(block, offset + 2) << 8 | ByteAt(block, offset + 3);
    return static_cast<std::int32_t>(u);
}

double ReadLE64(const InstructionBlock &block, int offset)
{
    double d = 0;
    for (int i = 7; i >= 0; --i)
        d = d * 256 + ByteAt(block, offset + i);
    return d;
}

void WriteLE32(InstructionBlock &block, int offset, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        const int at = offset + i;
        if (at >= 0 && at < kBlockSize)
            block[at] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

QString SingleByteText(const InstructionBlock &block, int first, int last)
{
    QString text;
    if (!ClampField(first, last))
        return text;
    for (int i = first; i <= last && block[i] != 0; ++i)
        text.append(platform::GbkCodeToChar(block[i]));
    return text;
}

QString GbkText(const InstructionBlock &block, int first, int last)
{
    QString text;
    if (!ClampField(first, last))
        return text;
    for (int i = first; i <= last;) {
        const std::uint8_t b = block[i];
        if (b == 0)
            break;
        // A lead byte pairs with the next byte, unless it stands last or the next byte is the 0
        // that ends the text: the 0 must not be swallowed as a trail byte. 0x80 (the euro sign)
        // and 0xFF are single bytes of the code page, never lead bytes.
        const bool lead = b >= 0x81 && b <= 0xFE;
        if (lead && i < last && block[i + 1] != 0) {
            text.append(platform::GbkCodeToChar(static_cast<std::uint16_t>(b << 8 | block[i + 1])));
            i += 2;
        } else {
            text.append(platform::GbkCodeToChar(b));
            ++i;
        }
    }
    return text;
}

int WriteSingleByteText(InstructionBlock &block, int first, int last, const QString &text)
{
    if (!ClampField(first, last))
        return 0;
    int at = first;
    for (qsizetype i = 0; i < text.size() && at <= last; ++i) {
        const QChar c = text.at(i);
        std::uint8_t byte = '?';
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // one character outside the code page
        } else if (c.unicode() < 0x80) {
            byte = static_cast<std::uint8_t>(c.unicode());
        } else {
            const std::string code = platform::ToGbk(QString(c));
            if (code.size() == 1)
                byte = static_cast<std::uint8_t>(code[0]);
        }
        block[at++] = byte;
    }
    return at - first;
}
