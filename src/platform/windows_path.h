#pragma once
// Paths the Windows way. The game names its shared files as the program's folder followed by a
// relative text such as "\..\common\kest\sys010.wav"; on Windows every component of it matches
// regardless of case. ResolveWindowsPath finds the file such a text names here.
#include <QString>

namespace platform {

// The folder that holds the program (QCoreApplication::applicationDirPath()), no trailing
// separator.
QString ProgramFolder();

// Tests put the program somewhere else; an empty folder restores the real one.
void SetProgramFolderForTesting(const QString &folder);

// path is ProgramFolder() followed by a relative text with "\" or "/" separators. Returns the
// existing file or folder it names, each component matched exactly or else without regard to
// case (the first such name in sorted order). Empty when path does not start with the
// program's folder, when a component does not exist, or when ".." would lead above the parent
// of the program's folder: the shared folders lie beside the program, nothing further out.
QString ResolveWindowsPath(const QString &path);

} // namespace platform
