#pragma once
// The per-user runtime folder that holds the window message link's sockets and the
// single-instance lock: $MORVASK_RUNTIME_DIR when set (tests run side by side with folders of
// their own), else $XDG_RUNTIME_DIR/morvask, else $HOME/.morvask-run-<host> (the account's
// home when HOME is unset; <host> is the host name with every character but A-Z a-z 0-9 . _ -
// made "_"). Never a shared folder such as /tmp, where another user could make
// it first. The host name is in the home's folder because a home may be mounted on many hosts:
// a lock or a socket there means nothing to another host.
#include <QString>

namespace platform {

// The folder the rule names, usable or not: what a message about it shows.
QString RuntimeDirPath();

// Returns the folder, created with mode 0700 when missing (its parent must exist), or an empty
// string when it cannot be used: it is not a real folder (a symbolic link counts as foreign),
// belongs to another user, lets the group or others in, is not fully open to its owner, or
// cannot be created. problem, when given, gets why in plain words.
QString RuntimeDir(QString *problem = nullptr);

} // namespace platform
