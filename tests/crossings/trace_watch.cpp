/*
 * Tails a growing file: NewLines seeks to the byte offset reached last time, reads the added bytes
 * and returns each newly finished line split on tabs into time, kind and fields, keeping the last
 * 200 raw lines for LastLines.
 */
#include "trace_watch.h"

#include <QLatin1Char>

#include <algorithm>

namespace crossings {

std::vector<TraceLine> TraceWatch::NewLines()
{
    std::vector<TraceLine> lines;
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset_))
        return lines;
    const QByteArray more = f.readAll();
    offset_ += more.size();
    // A last line not yet ended by a newline waits here until a later call brings the rest of it.
    partial_ += more;
    qsizetype nl;
    while ((nl = partial_.indexOf('\n')) >= 0) {
        const QString text = QString::fromUtf8(partial_.left(nl));
        partial_.remove(0, nl + 1);
        recent_ << text;
        if (recent_.size() > 200)
            recent_.removeFirst();
        QStringList parts = text.split(QLatin1Char('\t'));
        TraceLine line;
        line.ms = parts.value(0).toLongLong();
        line.kind = parts.value(1);
        line.fields = parts.mid(2);
        lines.push_back(std::move(line));
    }
    return lines;
}

QStringList TraceWatch::LastLines(int n) const
{
    return recent_.mid(std::max<qsizetype>(0, recent_.size() - n));
}

} // namespace crossings
