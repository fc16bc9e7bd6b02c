#pragma once
// The single-instance lock: a lock file in the runtime folder (platform/runtime_dir.h). The
// lock of a process that has died (ended with EndProgram, killed, crashed) is taken over.
#include <QString>

#include <memory>

class QLockFile;

namespace platform {

enum class LockState {
    Held,      // this process holds the lock
    OtherCopy, // a live process holds it
    Unusable,  // the folder cannot be used, or the lock file cannot be made there
};

class SingleInstanceLock
{
public:
    // The lock file's name inside the runtime folder.
    static constexpr const char *kFileName = "morvask.lock";

    // An empty folder means the runtime folder.
    explicit SingleInstanceLock(const QString &folder = {});
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // Held when this object holds the lock now (taken here or earlier).
    LockState TryLock();
    void Unlock();
    bool IsLocked() const;
    QString Path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> file_;
};

// The program's own lock, held until the process ends. Held for the first copy; OtherCopy when
// another copy runs (the previous-instance flag).
LockState AcquireProgramLock();

} // namespace platform
