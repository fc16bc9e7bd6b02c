/*
 * The program runs twice. The first run, with MORVASK_DESKTOP_DISPLAY unset, starts a private X
 * session or records why it cannot. It then starts itself again with the display or a skip reason
 * in the environment, and returns that child's exit code. The second run runs the gtest cases
 * under a QApplication. There the session is attached to the given display and published through
 * DesktopSession; with "none", the reason is kept for NoDesktopSession.
 */
#include "desktop_x11_main.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace table_test {
namespace {

// Points at the session local to main only while RUN_ALL_TESTS runs; null otherwise.
app_test::X11Session *g_x11 = nullptr;
std::string g_noSession;

} // namespace

app_test::X11Session *DesktopSession()
{
    return g_x11;
}

const std::string &NoDesktopSession()
{
    return g_noSession;
}

} // namespace table_test

int main(int argc, char **argv)
{
    const QString prefix = QStringLiteral(MORVASK_DESKTOP_PREFIX);
    const QString screen = QStringLiteral(MORVASK_DESKTOP_SCREEN);
    const QByteArray display = qgetenv("MORVASK_DESKTOP_DISPLAY");
    if (display.isEmpty()) {
        // A QCoreApplication here, since no display exists yet for a GUI application to connect
        // to.
        QCoreApplication host(argc, argv);
        app_test::X11Session x11(prefix, screen);
        QString noSession;
        if (const QString missing = app_test::X11Session::MissingTool(); !missing.isEmpty())
            noSession = missing + QStringLiteral(" is not installed (scripts/install-deps has it)");
        else if (!x11.Start())
            noSession =
                QStringLiteral("no private X server: ") + x11.Failures().join(QStringLiteral("; "));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (noSession.isEmpty()) {
            env.insert(QStringLiteral("MORVASK_DESKTOP_DISPLAY"), x11.Display());
            env.insert(QStringLiteral("DISPLAY"), x11.Display());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        } else {
            // "none" tells the child to skip the desktop cases, and offscreen lets its
            // QApplication start with no X server.
            env.insert(QStringLiteral("MORVASK_DESKTOP_DISPLAY"), QStringLiteral("none"));
            env.insert(QStringLiteral("MORVASK_DESKTOP_SKIP"), noSession);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        QProcess tests;
        tests.setProcessEnvironment(env);
        tests.setProcessChannelMode(QProcess::ForwardedChannels);
        tests.start(QCoreApplication::applicationFilePath(), host.arguments().mid(1));
        // A wait failure or a crashed child counts as failure (1); otherwise the child's own exit
        // code is returned.
        if (!tests.waitForFinished(-1) || tests.exitStatus() != QProcess::NormalExit)
            return 1;
        return tests.exitCode();
    }
    // gtest takes its flags out of argv before QApplication reads the rest.
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    app_test::X11Session x11(prefix, screen);
    if (display != "none") {
        x11.Attach(QString::fromLocal8Bit(display));
        table_test::g_x11 = &x11;
    } else {
        table_test::g_noSession = qgetenv("MORVASK_DESKTOP_SKIP").toStdString();
    }
    const int result = RUN_ALL_TESTS();
    // Cleared before x11, a local of main, is destroyed on return.
    table_test::g_x11 = nullptr;
    return result;
}
