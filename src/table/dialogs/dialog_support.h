#pragma once
// What the table's dialogs share: their window kind, centring over the table window and the
// topmost setting. The dialogs stay opaque: their translucency belongs to one old Windows
// version only.
#include <QPoint>
#include <QString>

class QLabel;
class QWidget;

// A borderless dialog window owned by the table window, captioned caption.
void MakeDialogWindow(QWidget *dialog, const QString &caption);

// Left = (table Width - Width) / 2 + table Left, Top likewise; nothing without a table window.
void CenterOverTable(QWidget *dialog);

// The primary screen's top left corner, where the table window opens: windows placed in the
// table window's own measures, without its position, are placed from there.
QPoint ScreenCorner();

// Keeps the dialog above other windows.
void MakeTopmost(QWidget *dialog);

// Keeps a dialog without a parent widget above the table window, whatever is clicked: the
// window system is told the table window is its owner (a transient parent), while the dialog
// stays out of the table's enabled state. A window manager may put the table, borderless and as
// large as the screen, in a layer above every topmost window; an owned window goes with it.
void KeepAboveTable(QWidget *dialog);

// A label that shows its text as plain text.
QLabel *NewPlainLabel(QWidget *parent, const QString &name, const QString &text = {});
