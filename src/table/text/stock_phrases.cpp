/*
 * Reads the two stock-phrase lists. ReadStockPhrases reads each section's count through
 * StockPhraseCount, then keys 1 to count in order. StockPhraseCount scans the longest number
 * prefix by hand and hands only that prefix to strtod_l under the C locale, so neither the user's
 * locale nor trailing text changes the count.
 */
#include "table/text/stock_phrases.h"

#include "platform/trace_events.h"
#include "platform/windows_path.h"
#include "table/text/class_ini_file.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLatin1Char>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <locale.h>
#include <stdlib.h>

namespace {

// The file writes its counts with a decimal point; strtod alone would read them by the
// user's locale, where "2.6" may end at the point.
double ParseCNumber(const char *text)
{
    // Created once, on the first call, and shared by every later call.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text, nullptr, c);
}

} // namespace

int StockPhraseCount(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    auto digitAt = [&](int k) {
        return k < n && t.at(k) >= QLatin1Char('0') && t.at(k) <= QLatin1Char('9');
    };
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    const int mantissaStart = i;
    while (digitAt(i))
        ++i;
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (digitAt(i))
            ++i;
    }
    // A lone sign or a bare "." has no digits, so the count is 0; "5." and ".5" pass.
    if (i == mantissaStart || (i == mantissaStart + 1 && t.at(mantissaStart) == QLatin1Char('.')))
        return 0;
    int end = i;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        int k = i + 1;
        if (k < n && (t.at(k) == QLatin1Char('+') || t.at(k) == QLatin1Char('-')))
            ++k;
        // An "e" without digits after it stays out of the number: "3e" and "3e+" read as 3.
        if (digitAt(k)) {
            while (digitAt(k))
                ++k;
            end = k;
        }
    }
    // A number too large for a double gives HUGE_VAL; the clamp below takes it.
    const QByteArray number = t.left(end).toLatin1();
    const double value = ParseCNumber(number.constData());
    // Example: "2.5" gives 2 and "3.5" gives 4; "-1" is clamped to 0 and "300" to 255.
    const double rounded = std::nearbyint(value); // the default mode rounds half to even
    return int(std::clamp(rounded, 0.0, double(kMaxStockPhrases)));
}

StockPhraseLists ReadStockPhrases(const QString &path)
{
    StockPhraseLists result;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return result;
    platform::TraceFileRead(path);
    classIniFile ini;
    for (int l = 0; l < 2; ++l) {
        ini.setINIFileName(path);
        const QString section = QStringLiteral("Phrase%1").arg(l + 1);
        const int count = StockPhraseCount(ini.GetIniKey(section, QStringLiteral("num")));
        auto &list = result.lists[std::size_t(l)];
        // count is already within 0..kMaxStockPhrases, so the reservation is bounded.
        list.reserve(std::size_t(count));
        for (int i = 1; i <= count; ++i)
            list.push_back(ini.GetIniKey(section, QString::number(i)));
    }
    return result;
}

QString StockPhraseFilePath()
{
    return platform::ResolveWindowsPath(platform::ProgramFolder() + QStringLiteral("\\chat.ini"));
}
