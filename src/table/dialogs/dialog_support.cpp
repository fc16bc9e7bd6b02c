/*
 * Helpers that every table dialog calls: window flags, placement against the table window
 * g_MainForm or the screen, staying on top, and plain-text labels.
 */
#include "table/dialogs/dialog_support.h"

#include "platform/screen.h"
#include "table/main_form.h"

#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <QWindow>

void MakeDialogWindow(QWidget *dialog, const QString &caption)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowTitle(caption);
}

void CenterOverTable(QWidget *dialog)
{
    const MainForm *table = g_MainForm;
    if (!table)
        return;
    // Uses the frame, so the title bar counts; with the table at 0,0 and 1024 wide, a 260-wide
    // dialog goes to x 382.
    const QRect t = table->frameGeometry();
    dialog->move((t.width() - dialog->width()) / 2 + t.left(),
                 (t.height() - dialog->height()) / 2 + t.top());
}

QPoint ScreenCorner()
{
    const platform::ScreenSize screen = platform::PrimaryScreenSize();
    return {screen.x, screen.y};
}

void MakeTopmost(QWidget *dialog)
{
    if (dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flags hides a shown window, so it is shown again. A dialog that is already
    // topmost skips this and so is never hidden.
    const bool visible = dialog->isVisible();
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible)
        dialog->show();
}

void KeepAboveTable(QWidget *dialog)
{
    MainForm *table = g_MainForm;
    if (!table)
        return;
    // winId creates each native window, so windowHandle is not null below.
    table->winId(); // both native windows exist from here on
    dialog->winId();
    QWindow *own = dialog->windowHandle();
    if (own && own->transientParent() != table->windowHandle())
        own->setTransientParent(table->windowHandle());
}

QLabel *NewPlainLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text, so a caption never turns into markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}
