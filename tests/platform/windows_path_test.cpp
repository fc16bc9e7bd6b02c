#include "platform/windows_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// <tmp>/top is the parent of the program's folder <tmp>/top/Bin; the shared folders lie beside
// it with names in another case than the program writes them (and, as Linux allows, in two
// folders "Common" and "common"); <tmp>/secret.txt lies outside.
class WindowsPathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        for (const char *dir : {"top/Bin", "top/Common/Kest", "top/common/MUSIC", "top/Bin2"})
            ASSERT_TRUE(QDir().mkpath(root + "/" + dir));
        // top/secret.txt is a decoy that a ".." too many, merely dropped, would find.
        for (const char *file :
             {"secret.txt", "top/secret.txt", "top/Common/Kest/SYS010.WAV",
              "top/Common/Kest/sys020.wav", "top/common/MUSIC/majiang.wav", "top/Common/Dup.wav",
              "top/Common/dup.WAV", "top/Bin2/x.wav", "top/Bin/own.wav"})
            Touch(root + "/" + file);
        program = root + "/top/Bin";
        platform::SetProgramFolderForTesting(program);
    }
    void TearDown() override { platform::SetProgramFolderForTesting({}); }

    static void Touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    QTemporaryDir tmp;
    QString root;
    QString program;
};

TEST_F(WindowsPathTest, ComponentsMatchWithoutCaseAndNeverLeaveTheParent)
{
    struct Case
    {
        const char *tail;     // after the program's folder
        const char *expected; // below <tmp>, or nullptr: not found / refused
    };
    const Case cases[] = {
        {"\\..\\common\\kest\\SYS010.wav", "top/Common/Kest/SYS010.WAV"},
        {"\\..\\common\\kest\\sys010.wav", "top/Common/Kest/SYS010.WAV"},
        {"\\..\\COMMON\\KEST\\SYS020.WAV", "top/Common/Kest/sys020.wav"},
        {"\\..\\common\\music\\majiang.wav", "top/common/MUSIC/majiang.wav"},
        {"\\..\\common\\kest\\", "top/Common/Kest"},
        {"/..//common\\kest/./sys010.wav", "top/Common/Kest/SYS010.WAV"},
        {"\\..\\bin\\..\\common\\kest\\sys010.wav", "top/Common/Kest/SYS010.WAV"},
        // ".." folds the text first, as on Windows: the folder before it need not exist.
        {"\\..\\nofolder\\..\\common\\kest\\sys010.wav", "top/Common/Kest/SYS010.WAV"},
        {"\\OWN.WAV", "top/Bin/own.wav"},
        {"", "top/Bin"},
        {"\\..", "top"},
        // Two names that differ only in case: the exact one, else the first in sorted order.
        {"\\..\\common\\dup.WAV", "top/Common/dup.WAV"},
        {"\\..\\common\\Dup.wav", "top/Common/Dup.wav"},
        {"\\..\\common\\DUP.WAV", "top/Common/Dup.wav"},
        {"\\..\\common\\kest\\missing.wav", nullptr},
        {"\\..\\nofolder\\sys010.wav", nullptr},
        {"\\..\\common\\kest\\sys010.wav\\more", nullptr},
        {"\\..\\..\\secret.txt", nullptr},
        {"\\..\\common\\..\\..\\secret.txt", nullptr},
        {"\\..\\common\\kest\\..\\..\\..\\secret.txt", nullptr},
        {"2\\x.wav", nullptr}, // a sibling whose name starts with the program folder's
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("tail ") + c.tail);
        const QString got = platform::ResolveWindowsPath(program + QString::fromUtf8(c.tail));
        if (c.expected)
            EXPECT_EQ(got.toStdString(), (root + "/" + c.expected).toStdString());
        else
            EXPECT_TRUE(got.isEmpty()) << got.toStdString();
    }
}

TEST_F(WindowsPathTest, PathsNotBelowTheProgramFolderAreRefused)
{
    EXPECT_TRUE(platform::ResolveWindowsPath(root + "/secret.txt").isEmpty());
    EXPECT_TRUE(platform::ResolveWindowsPath("secret.txt").isEmpty());
    EXPECT_TRUE(platform::ResolveWindowsPath({}).isEmpty());
}

TEST(ProgramFolder, IsTheApplicationFolderUnlessATestMovesIt)
{
    EXPECT_EQ(platform::ProgramFolder(), QCoreApplication::applicationDirPath());
    platform::SetProgramFolderForTesting("/somewhere/else");
    EXPECT_EQ(platform::ProgramFolder(), QString("/somewhere/else"));
    platform::SetProgramFolderForTesting({});
    EXPECT_EQ(platform::ProgramFolder(), QCoreApplication::applicationDirPath());
}

} // namespace
