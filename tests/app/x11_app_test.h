#pragma once
// The fixture of the black-box tests on a private X server: skipped where a tool the session
// needs is missing, with the table window's place read before every click.
#include "client_run.h"
#include "x11_session.h"

#include <QPoint>
#include <QString>

namespace app_test {

class X11AppTest : public AppTest
{
protected:
    // The session's screen is Xvfb's width x height x depth.
    explicit X11AppTest(const QString &screenshotPrefix,
                        const QString &screen = QStringLiteral("1024x768x24"));

    void SetUp() override;

    // Read each time: a click must land where the window is now.
    QPoint OnTable(QPoint p) const { return x11.Origin(table) + p; }

    X11Session x11;
    qulonglong table = 0; // the table window, once found
};

} // namespace app_test
