/*
 * Finds the per-user data folder, makes it with any missing parents, and keeps it private.
 * PrivateUserDataFolder builds the path with the recursive MakeFolder, then requires a folder
 * owned by the effective user and forces its mode to 0700; IsPlainFileOrMissing checks a path
 * before a file is written there.
 */
#include "platform/user_data_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// An existing path succeeds only if it is a folder; otherwise the parent is made first, recursion
// stops where QFileInfo's parent equals the path, and EEXIST from a racing creator still counts as
// made.
bool MakeFolder(const QString &path)
{
    struct stat st
    {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const QString parent = QFileInfo(path).path();
    if (parent != path && !MakeFolder(parent))
        return false;
    return ::mkdir(native.constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

QString UserDataFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString PrivateUserDataFolder()
{
    const QString folder = UserDataFolderPath();
    if (folder.isEmpty() || !MakeFolder(QDir::cleanPath(folder)))
        return {};
    const QByteArray native = QFile::encodeName(folder);
    struct stat st
    {};
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return folder;
}

bool IsPlainFileOrMissing(const QString &path)
{
    struct stat st
    {};
    // lstat does not follow links, so a symbolic link fails S_ISREG; any error other than ENOENT
    // counts as not plain.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace platform
