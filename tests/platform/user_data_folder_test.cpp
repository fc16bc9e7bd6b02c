/*
 * Tests the user data folder under an XDG_DATA_HOME that points into a temporary folder and
 * doesn't exist yet. The path is the data home plus the application name, and computing it creates
 * nothing. Asking for the private folder creates it and its parent with mode 0700, tightens an
 * existing open folder, and returns an empty string when a file stands in its place.
 * IsPlainFileOrMissing accepts only a regular file or a path with nothing at it.
 */
#include "platform/user_data_folder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns only the permission bits; 07777 masks out the file type, so a directory whose st_mode is
// 040700 gives 0700.
mode_t Mode(const QString &path)
{
    struct stat st
    {};
    // On a failed stat, the path is printed with the failure and the mode comes out as 0.
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

class UserDataFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        // Saved here and written back in TearDown, so later tests see the earlier value again.
        saved_ = qgetenv("XDG_DATA_HOME");
        // A data home that does not exist yet.
        dataHome_ = home_.filePath(QStringLiteral("share"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome_));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", saved_); }

    QString Expected() const
    {
        return dataHome_ + QLatin1Char('/') + QCoreApplication::applicationName();
    }

    QTemporaryDir home_;
    QByteArray saved_;
    QString dataHome_;
};

TEST_F(UserDataFolder, IsMadePrivateWithItsParents)
{
    EXPECT_EQ(platform::UserDataFolderPath(), Expected());
    EXPECT_FALSE(QFileInfo::exists(Expected())) << "the path alone creates nothing";
    EXPECT_EQ(platform::PrivateUserDataFolder(), Expected());
    EXPECT_EQ(Mode(Expected()), 0700u);
    // The missing data home was created by the same call, and it is private as well.
    EXPECT_EQ(Mode(dataHome_), 0700u);
}

TEST_F(UserDataFolder, AnOpenFolderIsClosed)
{
    ASSERT_TRUE(QDir().mkpath(Expected()));
    // Opens the existing folder to everyone, so the next call has to tighten it back to 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(Expected()).constData(), 0777), 0);
    EXPECT_EQ(platform::PrivateUserDataFolder(), Expected());
    EXPECT_EQ(Mode(Expected()), 0700u);
}

TEST_F(UserDataFolder, AFileInItsPlaceIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(dataHome_));
    QFile file(Expected());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty string means refusal; the file is not replaced by a folder.
    EXPECT_EQ(platform::PrivateUserDataFolder(), QString());
}

TEST_F(UserDataFolder, OnlyAPlainFileOrNothingIsPlain)
{
    const QString plain = home_.filePath(QStringLiteral("plain"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString link = home_.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(plain, link));
    const QString dangling = home_.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(home_.filePath(QStringLiteral("nothing")), dangling));
    const QString fifo = home_.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_TRUE(platform::IsPlainFileOrMissing(plain));
    EXPECT_TRUE(platform::IsPlainFileOrMissing(home_.filePath(QStringLiteral("missing"))));
    // A symbolic link is refused even when it points to a plain file, and so is a link that points
    // to nothing.
    EXPECT_FALSE(platform::IsPlainFileOrMissing(link));
    EXPECT_FALSE(platform::IsPlainFileOrMissing(dangling));
    EXPECT_FALSE(platform::IsPlainFileOrMissing(fifo));
    // A directory is neither a plain file nor missing.
    EXPECT_FALSE(platform::IsPlainFileOrMissing(home_.path()));
}

} // namespace
