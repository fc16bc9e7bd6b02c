/*
 * Converts between QString and GBK bytes through two iconv descriptors, one per direction, each
 * opened on first use and kept for the whole run. ASCII passes straight through in both
 * directions. Every other character goes alone through its converter after a reset, so one
 * character that cannot be converted becomes '?' without disturbing its neighbours. FromGbk
 * decides the length of each byte sequence itself and hands every code to GbkCodeToChar.
 */
#include "platform/gbk_text.h"

#include <QLatin1Char>

#include <cerrno>
#include <cstddef>
#include <iconv.h>

namespace platform {
namespace {

// One conversion descriptor per direction for the whole run; everything runs on one thread.
class Converter
{
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // iconv_open returns (iconv_t)-1 when it fails; conversions then give '?' for every non-ASCII
    // character.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false at the first sequence it cannot take.
    // in/out advance past what was converted.
    bool Convert(const char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        // The iconv signature takes a non-const input pointer; the bytes it points to are only
        // read.
        char *src = const_cast<char *>(in);
        const size_t r = iconv(cd_, &src, &inLeft, &out, &outLeft);
        in = src;
        // A result of (size_t)-1 means an invalid, incomplete or unconvertible sequence, or a full
        // output buffer.
        return r != static_cast<size_t>(-1);
    }
    // Calling iconv with null buffers returns the descriptor to its initial state, so a failed
    // earlier call leaves nothing behind.
    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

Converter &ToGbkConverter()
{
    static Converter c("CP936", "UTF-16LE");
    return c;
}

Converter &FromGbkConverter()
{
    static Converter c("UTF-16LE", "CP936");
    return c;
}

} // namespace

std::string ToGbk(const QString &text)
{
    std::string result;
    result.reserve(static_cast<size_t>(text.size()) * 2);
    Converter &conv = ToGbkConverter();
    // Qt stores UTF-16 in host order, which is read here as UTF-16LE, the converter's source.
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        // A high surrogate followed by a low one is one character of two units. A lone surrogate
        // is sent alone, fails and gives '?'.
        const bool pair =
            QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]);
        const qsizetype len = pair ? 2 : 1;
        // Code units below 0x80 are the same single byte in GBK.
        if (units[i] < 0x80) {
            result.push_back(static_cast<char>(units[i]));
        } else {
            char buf[8];
            const char *in = reinterpret_cast<const char *>(units + i);
            size_t inLeft = static_cast<size_t>(len) * 2;
            char *out = buf;
            size_t outLeft = sizeof buf;
            conv.Reset();
            // inLeft must reach zero, so the whole character was taken.
            const bool ok = conv.valid() && conv.Convert(in, inLeft, out, outLeft) && inLeft == 0;
            const size_t produced = sizeof buf - outLeft;
            // Only one or two bytes are kept, so a four-byte GB18030 sequence from the converter
            // is written as '?'.
            if (ok && produced >= 1 && produced <= 2)
                result.append(buf, produced);
            else
                result.push_back('?');
        }
        i += len;
    }
    return result;
}

QChar GbkCodeToChar(std::uint16_t code)
{
    if (code < 0x80)
        return QChar(code);
    char bytes[2];
    size_t len = 0;
    // A code above 0xFF is a lead byte in the high half followed by a trail byte: for example
    // 0xB0A1 is sent as the bytes B0, A1.
    if (code > 0xFF)
        bytes[len++] = static_cast<char>(code >> 8);
    bytes[len++] = static_cast<char>(code & 0xFF);
    char16_t unit[2] = {};
    const char *in = bytes;
    size_t inLeft = len;
    char *out = reinterpret_cast<char *>(unit);
    size_t outLeft = sizeof unit;
    Converter &conv = FromGbkConverter();
    conv.Reset();
    // Exactly one UTF-16 unit must come out, so a character outside the Basic Multilingual Plane
    // also gives '?'.
    if (conv.valid() && conv.Convert(in, inLeft, out, outLeft) && inLeft == 0 &&
        outLeft == sizeof unit - 2)
        return QChar(unit[0]);
    return QLatin1Char('?');
}

QString FromGbk(std::string_view bytes)
{
    QString result;
    result.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            result.append(QChar(b));
            ++i;
        } else if (b == 0x80 || b == 0xFF || i + 1 == bytes.size()) {
            result.append(GbkCodeToChar(b));
            ++i;
        } else {
            const auto t = static_cast<unsigned char>(bytes[i + 1]);
            // Any other byte from 0x80 up takes the next byte as its trail, whatever that byte is.
            // Both bytes are consumed even when the pair is no character and gives one '?'.
            result.append(GbkCodeToChar(static_cast<std::uint16_t>(b << 8 | t)));
            i += 2;
        }
    }
    return result;
}

} // namespace platform
