#pragma once
// A helper program run to its end (cmake, cpack, dpkg-deb), for the tests of the installation.
#include <QString>
#include <QStringList>

#include <optional>

namespace app_test {

// Its output (standard output and error), or nothing, with a test failure that shows the
// output, when it did not finish with exit code 0 within ten minutes (dpkg-shlibdeps on a
// loaded machine is slow).
std::optional<QString> RunToEnd(const QString &program, const QStringList &arguments);

} // namespace app_test
