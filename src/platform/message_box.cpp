/*
 * Every box is traced first. It is then answered by the test hook when one is set, and skipped
 * while the trace is on. Without a QApplication, which is also the case when no application object
 * exists, it is written to standard error. Otherwise it is shown as a modal QMessageBox.
 */
#include "platform/message_box.h"

#include "platform/trace.h"
#include "platform/trace_events.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>

#include <cstdio>
#include <utility>

namespace platform {
namespace {

MessageBoxHook &Hook()
{
    static MessageBoxHook hook;
    return hook;
}

} // namespace

QString MessageBoxTitle(const QString &title)
{
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

void ShowMessageBox(const QString &text, const QString &title)
{
    const QString shownTitle = MessageBoxTitle(title);
    TraceMsgBox(shownTitle, text);
    // The hook is copied before the call, so a hook that replaces or resets itself still runs to
    // its end.
    if (const MessageBoxHook hook = Hook()) {
        hook(text, shownTitle);
        return;
    }
    if (TraceEnabled())
        return; // answered with OK at once
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QByteArray line = (shownTitle + QStringLiteral(": ") + text).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        return;
    }
    QMessageBox box;
    box.setWindowTitle(shownTitle);
    // Plain text, so markup in a message is shown as it was written and not rendered.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // exec runs a local event loop until OK is pressed.
    box.exec();
}

void SetMessageBoxHookForTesting(MessageBoxHook hook)
{
    Hook() = std::move(hook);
}

} // namespace platform
