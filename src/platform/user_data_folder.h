#pragma once
// The user's own data folder of the program (QStandardPaths::AppLocalDataLocation, under
// $XDG_DATA_HOME), for files that belong to the player and not to the installation.
#include <QString>

namespace platform {

// The folder's path (empty when the system names none); nothing is created.
QString UserDataFolderPath();

// The folder, created when missing (its missing parents too) with mode 0700, and kept private:
// it must be a folder owned by the user, and its mode is set to 0700. Empty when it cannot be
// made so.
QString PrivateUserDataFolder();

// True when nothing stands at path, or a regular file that is not a symbolic link.
bool IsPlainFileOrMissing(const QString &path);

} // namespace platform
