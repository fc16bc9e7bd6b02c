/*
 * Adds an X session to the app fixture: SetUp skips without the tools, then runs the base setup
 * before starting the server.
 */
#include "x11_app_test.h"

#include <gtest/gtest.h>

namespace app_test {

X11AppTest::X11AppTest(const QString &screenshotPrefix, const QString &screen)
    : x11(screenshotPrefix, screen)
{}

void X11AppTest::SetUp()
{
    if (const QString missing = X11Session::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString()
                     << " is not installed (scripts/install-deps installs it)";
    AppTest::SetUp();
    // A server that never comes up fails the test rather than skipping it.
    ASSERT_TRUE(x11.Start()) << "no private X server: "
                             << x11.Failures().join(QStringLiteral("; ")).toStdString();
}

} // namespace app_test
