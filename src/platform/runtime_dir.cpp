#include "platform/runtime_dir.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// /tmp is shared by every user, so a folder found there is ours only when it says so.
bool MakeOwnFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString RuntimeDir()
{
    QByteArray path = qgetenv("MORVASK_RUNTIME_DIR");
    if (path.isEmpty()) {
        const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
        if (!xdg.isEmpty())
            path = xdg + "/morvask";
        else
            path = "/tmp/morvask-" + QByteArray::number(static_cast<qulonglong>(::geteuid()));
    }
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (!MakeOwnFolder(path))
        return {};
    return QFile::decodeName(path);
}

} // namespace platform
