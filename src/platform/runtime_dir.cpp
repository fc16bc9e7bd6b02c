#include "platform/runtime_dir.h"

#include <QByteArray>
#include <QFile>
#include <QLatin1Char>
#include <QLatin1String>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr const char *kHomeFolderName = "/.morvask-run-";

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

QByteArray HostPart()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        name[0] = '\0';
    QByteArray host(name);
    for (char &c : host) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain)
            c = '_';
    }
    return host;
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
            path = home + kHomeFolderName + HostPart();
        }
    }
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The ACLs a folder just made inherited from its parent's default ACL. Its own default one
// would go on to whatever is made inside (the sockets, Qt's temporary folder for one) and could
// take the owner's write right from it; no ACL is what the mode alone describes.
QString InheritedAclProblem(const QByteArray &path)
{
    for (const char *name : {"system.posix_acl_default", "system.posix_acl_access"}) {
        if (::removexattr(path.constData(), name) != 0 && errno != ENODATA && errno != ENOTSUP &&
            errno != EOPNOTSUPP)
            return QStringLiteral("its inherited ACL cannot be removed: ") + ErrorText(errno);
    }
    return {};
}

// Ours alone: a folder, not a link to one, of this user, closed to everyone else. A folder
// that others could enter or write into may already hold their sockets or lock file, so it
// is refused rather than tightened. One made here is rid of an inherited ACL and set to 0700
// whatever the umask made of it, or it would be refused, or be of no use, for good.
QString OwnFolderProblem(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) == 0) {
        const QString acl = InheritedAclProblem(path);
        if (!acl.isEmpty())
            return acl;
        if (::chmod(path.constData(), 0700) != 0)
            return QStringLiteral("it cannot be set to mode 0700: ") + ErrorText(errno);
    } else if (errno != EEXIST) {
        return QStringLiteral("it cannot be made: ") + ErrorText(errno);
    }
    struct stat st
    {};
    if (::lstat(path.constData(), &st) != 0)
        return QStringLiteral("it cannot be examined: ") + ErrorText(errno);
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if ((st.st_mode & 0077) != 0)
        return QStringLiteral("its group or other users may use it (mode %1, it must be 0700)")
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if ((st.st_mode & 0700) != 0700)
        return QStringLiteral(
                   "its owner may not read, write or enter it (mode %1, it must be 0700)")
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

} // namespace

QString RuntimeDirPath()
{
    const QByteArray path = FolderPath();
    return path.isEmpty() ? QStringLiteral("~") + QLatin1String(kHomeFolderName) +
                                QString::fromLatin1(HostPart())
                          : QFile::decodeName(path);
}

QString RuntimeDir(QString *problem)
{
    const QByteArray path = FolderPath();
    QString why = path.isEmpty() ? QStringLiteral("there is no home folder to put it in")
                                 : OwnFolderProblem(path);
    if (problem)
        *problem = why;
    return why.isEmpty() ? QFile::decodeName(path) : QString();
}

} // namespace platform
