#pragma once
// GBK bytes of a text for the emulator's blocks, over glibc iconv, so the peer needs none of
// the client's own text code.
#include <QByteArray>
#include <QString>

namespace peers {

// An unencodable character becomes '?'.
QByteArray ToGbkBytes(const QString &text);
QString FromGbkBytes(const QByteArray &bytes);

} // namespace peers
