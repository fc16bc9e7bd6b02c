/*
 * Writes each traced event as one line appended to the file MORVASK_TRACE names, or does nothing
 * when that variable is unset or the file cannot be opened. One function-local instance opens the
 * file and starts its clock on first use, so times count from the first TraceEnabled or Trace call
 * rather than from process start.
 */
#include "platform/trace.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLatin1Char>
#include <QLatin1String>

#include <cstdio>

namespace platform {
namespace {

struct TraceFile
{
    std::FILE *file = nullptr;
    QElapsedTimer sinceStart;

    TraceFile()
    {
        sinceStart.start();
        const QByteArray path = qgetenv("MORVASK_TRACE");
        // Append mode keeps the lines of earlier runs.
        if (!path.isEmpty())
            file = std::fopen(path.constData(), "ab");
    }
    ~TraceFile()
    {
        if (file)
            std::fclose(file);
    }
};

TraceFile &Instance()
{
    static TraceFile trace;
    return trace;
}

// A field never breaks the line format.
QString Clean(QString s)
{
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

bool TraceEnabled()
{
    return Instance().file != nullptr;
}

void Trace(const char *kind, const QStringList &fields)
{
    TraceFile &t = Instance();
    if (!t.file)
        return;
    QString line =
        QString::number(t.sinceStart.elapsed()) + QLatin1Char('\t') + QLatin1String(kind);
    for (const QString &f : fields)
        line += QLatin1Char('\t') + Clean(f);
    line += QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), t.file);
    // Flushing every line leaves a complete trace even when the process ends abruptly.
    std::fflush(t.file);
}

} // namespace platform
