// The single-instance lock, held by real processes.
#include "platform/single_instance.h"

#include "wait.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::LockState;
using platform::SingleInstanceLock;

// A copy of the program, as far as the lock goes.
class Holder
{
public:
    explicit Holder(const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MORVASK_RUNTIME_DIR"), folder);
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(MORVASK_LOCK_HOLDER), {});
    }
    ~Holder() { Kill(); }
    // "locked", "busy" or "unusable"
    QByteArray Answer()
    {
        if (!process_.waitForStarted(5000))
            return "not started";
        peers::WaitUntil(
            [&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; },
            10000);
        return process_.readLine().trimmed();
    }
    void Kill()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            // Reaped, so the lock names a process that is really gone.
            process_.waitForFinished(5000);
        }
    }

private:
    QProcess process_;
};

TEST(SingleInstanceLock, OneCopyAtATimeAndTheLockOfADeadCopyIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    Holder first(dir.path());
    ASSERT_EQ(first.Answer(), "locked");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QLatin1String(SingleInstanceLock::kFileName))));
    {
        Holder second(dir.path());
        EXPECT_EQ(second.Answer(), "busy");
    }
    SingleInstanceLock here(dir.path());
    EXPECT_EQ(here.TryLock(), LockState::OtherCopy);

    // Killed: no chance to remove its file, which now names a dead process.
    first.Kill();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QLatin1String(SingleInstanceLock::kFileName))));
    EXPECT_EQ(here.TryLock(), LockState::Held);
    EXPECT_EQ(here.TryLock(), LockState::Held); // held already
    {
        Holder third(dir.path());
        EXPECT_EQ(third.Answer(), "busy");
    }
    here.Unlock();
    Holder fourth(dir.path());
    EXPECT_EQ(fourth.Answer(), "locked");
}

TEST(SingleInstanceLock, UnusableFolderIsNotAnotherCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SingleInstanceLock lock(dir.filePath(QStringLiteral("missing/deeper")));
    EXPECT_EQ(lock.TryLock(), LockState::Unusable);
    EXPECT_FALSE(lock.IsLocked());

    // The program's own lock in a folder others may enter.
    const QString loose = dir.filePath(QStringLiteral("loose"));
    ASSERT_TRUE(QDir().mkdir(loose));
    ASSERT_TRUE(QFile::setPermissions(loose, QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup));
    Holder holder(loose);
    EXPECT_EQ(holder.Answer(), "unusable");
    EXPECT_FALSE(QFileInfo::exists(loose + QLatin1Char('/') + SingleInstanceLock::kFileName));
}

} // namespace
