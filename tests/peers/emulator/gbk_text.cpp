/*
 * Converts text between UTF-8 and GBK through one iconv descriptor, used by ToGbkBytes and
 * FromGbkBytes. Each input character that iconv cannot convert becomes a single fallback byte, so
 * the conversion keeps going instead of stopping.
 */
#include "gbk_text.h"

#include <algorithm>
#include <cstddef>
#include <iconv.h>

#include <cerrno>
#include <vector>

namespace peers {

namespace {

QByteArray Convert(const char *to, const char *from, const QByteArray &in, char fallback)
{
    iconv_t cd = iconv_open(to, from);
    // If iconv cannot open this pair of encodings, the result is empty, the same as for empty
    // input.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    // The output buffer is four times the input plus 16, so one pass usually converts everything.
    // If it fills up anyway, E2BIG sends the loop round again, and the next pass writes over the
    // already appended buffer from its start.
    std::vector<char> buf(static_cast<std::size_t>(in.size()) * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    std::size_t srcLeft = static_cast<std::size_t>(in.size());
    while (srcLeft > 0) {
        char *dst = buf.data();
        std::size_t dstLeft = buf.size();
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), static_cast<qsizetype>(buf.size() - dstLeft));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // Skip one input character (one UTF-8 sequence or one byte) and mark it.
            out.append(fallback);
            std::size_t skip = 1;
            const auto lead = static_cast<unsigned char>(*src);
            // A UTF-8 lead byte tells how long its sequence is: 0xE4 skips 3 bytes, 0xC3 skips 2,
            // and 0xF0 and above skip 4. A GBK source always skips a single byte.
            if (from[0] == 'U' && lead >= 0xC0)
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            skip = std::min(skip, srcLeft);
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray ToGbkBytes(const QString &text)
{
    return Convert("GBK", "UTF-8", text.toUtf8(), '?');
}

QString FromGbkBytes(const QByteArray &bytes)
{
    return QString::fromUtf8(Convert("UTF-8", "GBK", bytes, '?'));
}

} // namespace peers
