#include "platform/windows_path.h"

#include <QChar>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QRegularExpression>
#include <QStringList>

namespace platform {
namespace {

QString &FolderForTesting()
{
    static QString folder;
    return folder;
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// The entries of dir that name matches as Windows matches names: the exact one first, then the
// others that differ only in case, in sorted order.
QStringList Candidates(const QString &dir, const QString &name)
{
    QStringList found;
    if (QFileInfo::exists(dir + QLatin1Char('/') + name))
        found << name;
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0)
            found << entry;
    }
    return found;
}

// Matches names[i..] below dir; found collects the names on disk. Folders that differ only in
// case (possible here, not on Windows) are all tried.
bool Match(const QString &dir, const QStringList &names, qsizetype i, QStringList &found)
{
    if (i == names.size())
        return true;
    for (const QString &entry : Candidates(dir, names[i])) {
        found << entry;
        if (Match(dir + QLatin1Char('/') + entry, names, i + 1, found))
            return true;
        found.removeLast();
    }
    return false;
}

} // namespace

QString ProgramFolder()
{
    if (!FolderForTesting().isEmpty())
        return FolderForTesting();
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolderForTesting(const QString &folder)
{
    FolderForTesting() = folder;
}

QString ResolveWindowsPath(const QString &path)
{
    const QString folder = ProgramFolder();
    if (folder.isEmpty() || !path.startsWith(folder))
        return {};
    const QString tail = path.mid(folder.size());
    if (!tail.isEmpty() && !IsSeparator(tail.front()))
        return {}; // "/opt/app2\..." is not below "/opt/app"

    // Windows folds "." and ".." into the path by its text before it looks at the disk; so
    // does this, counting from the parent of the program's folder.
    const QString program = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString root = QDir::cleanPath(program + QStringLiteral("/.."));
    QStringList names;
    if (root != program)
        names << QFileInfo(program).fileName();
    const QStringList components =
        tail.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (names.isEmpty())
                return {};
            names.removeLast();
            continue;
        }
        names << component;
    }

    QStringList found;
    if (!Match(root, names, 0, found))
        return {};
    return QDir::cleanPath(root + QLatin1Char('/') + found.join(QLatin1Char('/')));
}

} // namespace platform
