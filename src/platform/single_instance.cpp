#include "platform/single_instance.h"

#include "platform/runtime_dir.h"

#include <QLatin1Char>
#include <QLatin1String>
#include <QLockFile>

namespace platform {

SingleInstanceLock::SingleInstanceLock(const QString &folder)
{
    const QString dir = folder.isEmpty() ? RuntimeDir() : folder;
    if (dir.isEmpty())
        return;
    path_ = dir + QLatin1Char('/') + QLatin1String(kFileName);
    file_ = std::make_unique<QLockFile>(path_);
    // The lock lives as long as the program, however long that is: only a dead owner makes
    // it stale, never its age.
    file_->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() = default;

LockState SingleInstanceLock::TryLock()
{
    if (!file_)
        return LockState::Unusable;
    if (file_->isLocked() || file_->tryLock(0))
        return LockState::Held;
    // Only a lock file that names a live process is another copy; one that cannot be made
    // says nothing about other copies.
    return file_->error() == QLockFile::LockFailedError ? LockState::OtherCopy
                                                        : LockState::Unusable;
}

void SingleInstanceLock::Unlock()
{
    if (file_)
        file_->unlock();
}

bool SingleInstanceLock::IsLocked() const
{
    return file_ && file_->isLocked();
}

LockState AcquireProgramLock()
{
    // Held until the process ends. EndProgram ends it without destructors; the file it leaves
    // names a dead process and is taken over by the next copy.
    static SingleInstanceLock lock;
    return lock.TryLock();
}

} // namespace platform
