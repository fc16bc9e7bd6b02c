// The Debian package cpack makes in the build folder: the installation under /usr as Debian
// lays out a game, its file name, the runtime packages it depends on, and what lintian says of it.
#include "run_to_end.h"

#include <QDir>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

namespace app_test {
namespace {

// cpack -G DEB as the build folder has it set up: made once for the ctest run (the folder
// MORVASK_PACKAGE_DIR names), or else into a folder of the test's.
class DebianPackageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QString folder = qEnvironmentVariable("MORVASK_PACKAGE_DIR");
        if (folder.isEmpty()) {
            ASSERT_TRUE(out.isValid());
            ASSERT_TRUE(
                RunToEnd(QStringLiteral(MORVASK_CPACK),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                          QStringLiteral(MORVASK_BUILD_DIR "/CPackConfig.cmake"),
                          QStringLiteral("-B"), out.path()}));
            folder = out.path();
        }
        debs = QDir(folder).entryList({QStringLiteral("morvask_*.deb")}, QDir::Files);
        ASSERT_EQ(debs.size(), 1) << debs.join(QLatin1Char(' ')).toStdString();
        deb = QDir(folder).filePath(debs.front());
    }

    QTemporaryDir out;
    QStringList debs;
    QString deb;
};

TEST_F(DebianPackageTest, HoldsTheInstallationUnderUsrAndNamesTheRuntimePackages)
{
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
    const QRegularExpression allowed(QStringLiteral(
        "^\\./usr/(games/morvask|lib/games/morvask/(kelto/(morvask|chat\\.ini)|common)|"
        "share/games/morvask/(kelto/chat\\.ini|common/(music|kest|dravik|orvel)/[^/]+\\.wav)|"
        "share/doc/morvask/(copyright|changelog\\.gz)|share/man/man6/morvask\\.6\\.gz)$"));
    int files = 0;
    for (const QString &entry : contents.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (entry.startsWith(QLatin1Char('d')))
            continue;
        ++files;
        const QString path = entry.section(QLatin1Char(' '), 5, 5, QString::SectionSkipEmpty);
        EXPECT_TRUE(allowed.match(path).hasMatch()) << entry.toStdString();
    }
    EXPECT_GT(files, 15);

    // Unpacked, the links lead from the program's folder to the shared files, as the program
    // looks for them: chat.ini beside it and ..\common\... beside its folder.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(RunToEnd(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root.path()}));
    const QString usr = QFileInfo(root.filePath(QStringLiteral("usr"))).canonicalFilePath();
    const QString program = usr + QStringLiteral("/lib/games/morvask/kelto/morvask");
    const QFileInfo launcher(usr + QStringLiteral("/games/morvask"));
    EXPECT_TRUE(launcher.isSymLink());
    EXPECT_EQ(launcher.canonicalFilePath(), program);
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    const struct
    {
        const char *fromProgram;
        const char *shared;
    } found[] = {
        {"/chat.ini", "/share/games/morvask/kelto/chat.ini"},
        {"/../common/music/majiang.wav", "/share/games/morvask/common/music/majiang.wav"},
        {"/../common/kest/sys010.wav", "/share/games/morvask/common/kest/sys010.wav"},
        {"/../common/dravik/sys190.wav", "/share/games/morvask/common/dravik/sys190.wav"},
        {"/../common/orvel/zhadan.wav", "/share/games/morvask/common/orvel/zhadan.wav"},
    };
    for (const auto &f : found) {
        const QFileInfo file(QFileInfo(program).path() + QLatin1String(f.fromProgram));
        EXPECT_TRUE(file.isFile()) << f.fromProgram;
        EXPECT_EQ(file.canonicalFilePath(), usr + QLatin1String(f.shared)) << f.fromProgram;
    }

    // The changelog's latest entry is this version.
    const QString changelog =
        RunToEnd(QStringLiteral("gzip"),
                 {QStringLiteral("-dc"), usr + QStringLiteral("/share/doc/morvask/changelog.gz")})
            .value_or(QString());
    EXPECT_TRUE(changelog.startsWith(QStringLiteral("morvask (" MORVASK_VERSION ") ")))
        << changelog.toStdString();
}

// lintian, with its default profile, finds no error and no warning; what it only notes
// (informational tags) is allowed.
TEST_F(DebianPackageTest, LintianFindsNoErrorAndNoWarning)
{
    // A tag at either level also ends lintian with a failure, which shows its report.
    const std::optional<QString> report = RunToEnd(
        QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                    QStringLiteral("--no-tag-display-limit"), deb});
    ASSERT_TRUE(report);
    const QRegularExpression errorOrWarning(QStringLiteral("^[EW]: "),
                                            QRegularExpression::MultilineOption);
    EXPECT_FALSE(report->contains(errorOrWarning)) << report->toStdString();
}

} // namespace
} // namespace app_test
