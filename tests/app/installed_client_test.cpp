// The client as `cmake --install` lays it out: installed into a folder of the test's own, the
// installed program (started by the test lobby through the launcher link in games/) logs in to the
// table emulator and plays a hand with the sounds and the stock phrases of its installation.
#include "client_run.h"
#include "client_texts.h"
#include "run_to_end.h"
#include "table_agreement.h"

#include "table_emulator.h"
#include "wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace app_test {
namespace {

const QString kGreeting = QStringLiteral("大家好，很高兴见到各位！"); // phrase 1 of list 1

class InstalledClientTest : public AppTest
{
protected:
    // cmake --install <build> --prefix <prefix>; the prefix, canonical, or empty on a failure.
    QString Install()
    {
        const QString prefix = dir.filePath(QStringLiteral("prefix"));
        if (!RunToEnd(QStringLiteral(MORVASK_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(MORVASK_BUILD_DIR),
                       QStringLiteral("--prefix"), prefix}))
            return {};
        return QFileInfo(prefix).canonicalFilePath();
    }

    // Every file and link below the prefix, relative to it.
    static QStringList InstalledFiles(const QString &prefix)
    {
        QStringList files;
        QDirIterator it(prefix, QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(prefix).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    QStringList FilesRead() const
    {
        QStringList read;
        for (const QString &l : Trace())
            if (l.startsWith(QStringLiteral("file\tread\t")))
                read << l.section(QLatin1Char('\t'), 2);
        return read;
    }
};

TEST_F(InstalledClientTest, TheInstalledClientPlaysAHandWithItsSoundsAndPhrases)
{
    const QString prefix = Install();
    ASSERT_FALSE(prefix.isEmpty());
    const QString family = prefix + QStringLiteral("/lib/games/morvask");
    const QString program = family + QStringLiteral("/kelto/morvask");
    const QString shared = prefix + QStringLiteral("/share/games/morvask");

    // The client alone: its program, its phrases and the shared sound folders (the same on
    // every architecture, so below share/ and linked from the program's side), its manual
    // page and documents, nothing of the tests, the peers or the benchmarks.
    const QStringList files = InstalledFiles(prefix);
    const QRegularExpression allowed(QStringLiteral(
        "^(games/morvask|lib/games/morvask/kelto/(morvask|chat\\.ini)|"
        "share/games/morvask/(kelto/chat\\.ini|common/(music|kest|dravik|orvel)/[^/]+\\.wav)|"
        "share/doc/morvask/(copyright|changelog\\.gz)|share/man/man6/morvask\\.6\\.gz)$"));
    for (const QString &f : files)
        EXPECT_TRUE(allowed.match(f).hasMatch()) << "installed: " << f.toStdString();
    for (const char *sound :
         {"music/majiang.wav", "music/tishi.wav", "kest/sys010.wav", "kest/sys020.wav",
          "kest/sys030.wav", "kest/sys070.wav", "kest/sys080.wav", "kest/sys110.wav",
          "kest/sys150.wav", "dravik/sys080.wav", "dravik/sys190.wav", "orvel/zhadan.wav",
          "kest/v1010101.wav", "kest/v4010210.wav"})
        EXPECT_TRUE(
            files.contains(QStringLiteral("share/games/morvask/common/") + QLatin1String(sound)))
            << sound;
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    const QFileInfo launcher(prefix + QStringLiteral("/games/morvask"));
    ASSERT_TRUE(launcher.isSymLink());
    EXPECT_EQ(launcher.canonicalFilePath(), program);
    const QFileInfo commonLink(family + QStringLiteral("/common"));
    EXPECT_TRUE(commonLink.isSymLink());
    EXPECT_EQ(commonLink.canonicalFilePath(), shared + QStringLiteral("/common"));
    const QFileInfo phrasesLink(family + QStringLiteral("/kelto/chat.ini"));
    EXPECT_TRUE(phrasesLink.isSymLink());
    EXPECT_EQ(phrasesLink.canonicalFilePath(), shared + QStringLiteral("/kelto/chat.ini"));

    peers::TableEmulator::Options o;
    o.game.seed = 7;
    o.game.localSeat = 1;
    o.hands = 1;
    o.delayMs = 50;
    o.autoStart = true;
    o.phraseList = 1;
    o.phraseNumber = 1;
    o.phraseText = kGreeting;
    peers::TableEmulator emulator(o);
    QStringList tableLog;
    emulator.SetLog([&](const QString &l) { tableLog << l; });
    ASSERT_TRUE(emulator.Listen());

    // As a lobby starts it: the launcher in games/ with the player's line.
    clientProgram = launcher.filePath();
    PlayerLine line;
    line.serverPort = emulator.Port();
    StartClient(line.Text());
    ASSERT_TRUE(WaitForTrace(SysMsg(0, kLoggedInText), 15000)) << Dump().toStdString();
    ASSERT_TRUE(peers::WaitUntil([&] { return emulator.Done(); }, 300000))
        << tableLog.join(QLatin1Char('\n')).toStdString() << "\n"
        << Dump().toStdString();
    EXPECT_TRUE(emulator.Errors().isEmpty()) << tableLog.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(emulator.Hands().size(), 1u);
    ExpectBothSidesAgree(dir.filePath(QStringLiteral("data/morvask/info.qdx")), emulator);

    // The phrases and every sound came from the installation, none from the build: found from
    // the program's folder, read through the links from share/.
    const QStringList read = FilesRead();
    const QString common = family + QStringLiteral("/common/");
    for (const QString &f : read) {
        EXPECT_TRUE(f.startsWith(family + QLatin1Char('/'))) << f.toStdString();
        EXPECT_TRUE(QFileInfo(f).canonicalFilePath().startsWith(shared + QLatin1Char('/')))
            << f.toStdString();
    }
    EXPECT_TRUE(read.contains(family + QStringLiteral("/kelto/chat.ini"))) << Dump().toStdString();
    for (const char *sound : {"music/majiang.wav", "kest/sys010.wav", "kest/sys070.wav",
                              "dravik/sys080.wav", "kest/sys150.wav"})
        EXPECT_TRUE(read.contains(common + QLatin1String(sound))) << sound;
    // The seat's phrase as the installed chat.ini has it, in its bubble and with its voice.
    EXPECT_EQ(Trace()
                  .filter(QRegularExpression(QStringLiteral("^bubble\t[123]\t") + kGreeting +
                                             QLatin1Char('$')))
                  .size(),
              1)
        << Dump().toStdString();
    EXPECT_EQ(read.filter(QRegularExpression(QStringLiteral("/common/kest/v[1-4]0[01]0101\\.wav$")))
                  .size(),
              1)
        << Dump().toStdString();
}

} // namespace
} // namespace app_test
