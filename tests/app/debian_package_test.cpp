// The Debian package cpack makes in the build folder: the installation under /usr, its file
// name and the runtime packages it depends on.
#include "run_to_end.h"

#include <QDir>
#include <QLatin1Char>
#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace app_test {
namespace {

// cpack -G DEB as the build folder has it set up, into a folder of the test's.
TEST(DebianPackage, HoldsTheInstallationUnderUsrAndNamesTheRuntimePackages)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ASSERT_TRUE(RunToEnd(QStringLiteral(MORVASK_CPACK),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                          QStringLiteral(MORVASK_BUILD_DIR "/CPackConfig.cmake"),
                          QStringLiteral("-B"), out.path()}));
    const QStringList debs =
        QDir(out.path()).entryList({QStringLiteral("morvask_*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << debs.join(QLatin1Char(' ')).toStdString();
    const QString deb = out.filePath(debs.front());
    const QString arch = RunToEnd(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")})
                             .value_or(QString())
                             .trimmed();
    EXPECT_EQ(debs.front(), QStringLiteral("morvask_%1_%2.deb").arg(MORVASK_VERSION, arch));

    const QString control =
        RunToEnd(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb}).value_or(QString());
    EXPECT_TRUE(control.contains(QStringLiteral("\nPackage: morvask\n"))) << control.toStdString();
    const QString depends =
        RunToEnd(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")})
            .value_or(QString());
    for (const char *package :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libqt6multimedia6",
          "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "fonts-wqy-microhei"})
        EXPECT_TRUE(depends.contains(
            QRegularExpression(QStringLiteral("(^|, )%1( |,|$)")
                                   .arg(QRegularExpression::escape(QLatin1String(package))))))
            << package << " in " << depends.toStdString();

    // The same layout as the installation, under /usr, and nothing else.
    const QString contents =
        RunToEnd(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb}).value_or(QString());
    EXPECT_TRUE(
        contents.contains(QStringLiteral(" ./usr/bin/morvask -> ../lib/morvask/kelto/morvask\n")));
    const QRegularExpression allowed(
        QStringLiteral("^\\./usr/(bin/morvask|lib/morvask/kelto/(morvask|chat\\.ini)|"
                       "lib/morvask/common/(music|kest|dravik|orvel)/[^/]+\\.wav)$"));
    int files = 0;
    for (const QString &entry : contents.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (entry.startsWith(QLatin1Char('d')))
            continue;
        ++files;
        const QString path = entry.section(QLatin1Char(' '), 5, 5, QString::SectionSkipEmpty);
        EXPECT_TRUE(allowed.match(path).hasMatch()) << entry.toStdString();
    }
    EXPECT_GT(files, 15);
    EXPECT_TRUE(contents.contains(QStringLiteral(" ./usr/lib/morvask/kelto/chat.ini\n")));
    EXPECT_TRUE(contents.contains(QStringLiteral(" ./usr/lib/morvask/common/music/majiang.wav\n")));
}

} // namespace
} // namespace app_test
