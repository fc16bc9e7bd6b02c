// The table client: the lobby starts it with its command line; the table window does the rest.
#include "platform/program_arguments.h"
#include "table/main_form.h"

#include <QApplication>
#include <QString>

int main(int argc, char **argv)
{
    platform::KeepProgramArguments(argc, argv);
    // The command line is the lobby's alone: Qt sees only the program's name, so no part of the
    // line (the credential included) is ever taken for one of Qt's options and echoed in its
    // warnings. The platform comes from QT_QPA_PLATFORM.
    int qtArgc = 1;
    char fallbackName[] = "morvask";
    char *qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    QApplication app(qtArgc, qtArgv);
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
