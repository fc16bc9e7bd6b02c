#pragma once
// Message boxes: a text, a title and an OK button, shown application-modal; the call returns
// when the user has pressed OK (the message loop runs meanwhile).
//
// While the trace is on (MORVASK_TRACE), every message box becomes a `msgbox` trace line
// (title, text) and is answered with OK at once. Callers never put the credential or the proxy
// password into a message box's text or title: it would be shown and traced.
#include <QString>

#include <functional>

namespace platform {

// An empty title is the application's title (its display name).
void ShowMessageBox(const QString &text, const QString &title = {});

// The title a message box gets for the given title.
QString MessageBoxTitle(const QString &title);

// Tests replace the box by a recorder that answers OK at once; nullptr puts the box back. The
// recorder receives the text and the title the box would have had.
using MessageBoxHook = std::function<void(const QString &text, const QString &title)>;
void SetMessageBoxHookForTesting(MessageBoxHook hook);

} // namespace platform
