/*
 * Both public ends go through one routine that traces the reason, tells the test hook, flushes
 * stdio and calls _Exit, so no destructor or atexit handler runs. An end with a non-zero status
 * first writes one line to standard error.
 */
#include "platform/end_program.h"

#include "platform/trace.h"

#include <QByteArray>
#include <QChar>
#include <QLatin1Char>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

std::function<void(const char *)> &EndHook()
{
    static std::function<void(const char *)> hook;
    return hook;
}

[[noreturn]] void End(const char *reason, int status, const QString &why)
{
    platform::Trace("end", {QString::fromUtf8(reason)});
    if (EndHook())
        EndHook()(reason);
    // _Exit does not flush stdio buffers, so output still buffered in C streams would be lost
    // without this.
    std::fflush(nullptr);
    if (status != 0) {
        QString text = QStringLiteral("morvask: ") + why;
        for (QChar &c : text) {
            // Newlines and other control characters become blanks, so the message written below
            // stays on one line.
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        }
        // One write, so the line is not torn by other output.
        const QByteArray line = text.toLocal8Bit() + '\n';
        // Written with the raw descriptor rather than stdio. The result is ignored, since the
        // process ends on the next line whatever it is.
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, line.constData(), std::size_t(line.size()));
    }
    std::_Exit(status);
}

} // namespace

void SetEndProgramHookForTesting(std::function<void(const char *reason)> hook)
{
    EndHook() = std::move(hook);
}

[[noreturn]] void EndProgram(const char *reason)
{
    End(reason, 0, {});
}

[[noreturn]] void EndProgramOnFailure(EndStatus status, const char *reason, const QString &why)
{
    End(reason, static_cast<int>(status), why);
}
