#include "protocol/single_byte_codes.h"

#include "platform/gbk_text.h"

#include <QChar>

#include <cstddef>

std::optional<std::string> SingleByteCodes(const QString &text)
{
    std::string codes;
    codes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            codes.push_back(static_cast<char>(c.unicode()));
            continue;
        }
        if (c.isSurrogate())
            return std::nullopt;
        const std::string code = platform::ToGbk(QString(c));
        // ToGbk writes '?' for a character it cannot hold; a real '?' is below 0x80 and taken
        // above.
        if (code.size() != 1 || code[0] == '?')
            return std::nullopt;
        codes += code;
    }
    return codes;
}
