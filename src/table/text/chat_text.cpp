/*
 * Wraps chat lines by GBK display width. Text first makes a GBK round trip, so each character GBK
 * cannot hold becomes '?' and counts one column.
 */
#include "table/text/chat_text.h"

#include "platform/gbk_text.h"

#include <QChar>
#include <QLatin1Char>
#include <QListWidget>

#include <algorithm>

bool IsSingleByteChar(const QString &s)
{
    return !s.isEmpty() && platform::ToGbk(s.left(1)).size() == 1;
}

QString GbkSafeText(const QString &text)
{
    return platform::FromGbk(platform::ToGbk(text));
}

void AddWrappedText(QListWidget *list, const QString &text, int width)
{
    const qsizetype nul = text.indexOf(QChar(0));
    const QString shown = GbkSafeText(nul < 0 ? text : text.left(nul));
    const qsizetype n = shown.size();
    int cols = 0;
    qsizetype start = 0; // first character of the current line, 0-based
    for (qsizetype i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        // Example, width 4 and "abcdefg": at i=4 four columns are counted, so "abcde" is added and
        // start becomes 5; the last index, i=6, adds " fg".
        if (last || cols >= width) {
            if (start == 0) {
                list->addItem(shown.left(i + 1));
                start = i + 1;
            } else if (last) {
                list->addItem(QLatin1Char(' ') + shown.mid(start));
            } else {
                list->addItem(QLatin1Char(' ') +
                              shown.mid(start, std::max<qsizetype>(0, i - start)));
                start = i;
            }
            cols = 0;
        }
        // Columns are added after the break test, so a break comes only once width is already
        // reached.
        cols += IsSingleByteChar(shown.mid(i, 1)) ? 1 : 2;
    }
}

QString PadRight(const QString &s, int n)
{
    return s.size() >= n ? s : s + QString(n - s.size(), QLatin1Char(' '));
}
