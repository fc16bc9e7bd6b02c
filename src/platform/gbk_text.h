#pragma once
// GBK (code page 936) text, the character set of every text on the wire and in the INI files.
#include <QChar>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The GBK bytes of text: one byte for ASCII, two (lead byte first) for a double-byte character.
// A character that GBK cannot hold becomes '?'; a GB18030 four-byte sequence is never written.
std::string ToGbk(const QString &text);

// Decodes GBK bytes. A pair that is no GBK character, and a lead byte without a trail byte,
// become '?'.
QString FromGbk(std::string_view bytes);

// One character of the code page: a single byte (code < 0x100) or a double-byte code with the
// lead byte in the high half. Undefined codes give '?'.
QChar GbkCodeToChar(std::uint16_t code);

} // namespace platform
