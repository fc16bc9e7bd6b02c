// The table client: the lobby starts it with its command line; the table window does the rest.
#include "platform/program_arguments.h"
#include "table/main_form.h"

#include <QApplication>

int main(int argc, char **argv)
{
    platform::KeepProgramArguments(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("morvask"));
    // The title of every message box.
    QApplication::setApplicationDisplayName(QStringLiteral("Morvask"));
    // The table window ends the program itself; hiding or closing a dialog never does.
    QApplication::setQuitOnLastWindowClosed(false);

    MainForm form;
    g_MainForm = &form;
    form.Form_Load();
    return QApplication::exec();
}
