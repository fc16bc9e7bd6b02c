#pragma once
// Reading one byte of a block, 0 past its end.
#include <QByteArray>

namespace peers {

inline int ByteAt(const QByteArray &block, int offset)
{
    return offset >= 0 && offset < block.size() ? static_cast<unsigned char>(block[offset]) : 0;
}

} // namespace peers
