#include "platform/runtime_dir.h"

#include <QByteArray>
#include <QFile>
#include <QLatin1String>

#include <cerrno>
#include <cstddef>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr const char *kHomeFolderName = "/.morvask-run";

QByteArray HomeFolder()
{
    QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        home = found->pw_dir;
    return home;
}

// The folder's path; empty when the rule names none (no home to put it in).
QByteArray FolderPath()
{
    QByteArray path = qgetenv("MORVASK_RUNTIME_DIR");
    if (path.isEmpty()) {
        const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
        if (!xdg.isEmpty()) {
            path = xdg + "/morvask";
        } else {
            const QByteArray home = HomeFolder();
            if (home.isEmpty())
                return {};
            path = home + kHomeFolderName;
        }
    }
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// Ours alone: a folder, not a link to one, of this user, closed to everyone else. A folder
// that others could enter or write into may already hold their sockets or lock file, so it
// is refused rather than tightened.
bool MakeOwnFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0 &&
           (st.st_mode & 0700) == 0700;
}

} // namespace

QString RuntimeDirPath()
{
    const QByteArray path = FolderPath();
    return path.isEmpty() ? QStringLiteral("~") + QLatin1String(kHomeFolderName)
                          : QFile::decodeName(path);
}

QString RuntimeDir()
{
    const QByteArray path = FolderPath();
    if (path.isEmpty() || !MakeOwnFolder(path))
        return {};
    return QFile::decodeName(path);
}

} // namespace platform
