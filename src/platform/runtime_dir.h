#pragma once
// The per-user runtime folder that holds the window message link's sockets and the
// single-instance lock: $MORVASK_RUNTIME_DIR when set (tests run side by side with folders of
// their own), else $XDG_RUNTIME_DIR/morvask, else $HOME/.morvask-run (the account's home when
// HOME is unset). Never a shared folder such as /tmp, where another user could make it first.
#include <QString>

namespace platform {

// The folder the rule names, usable or not: what a message about it shows.
QString RuntimeDirPath();

// Returns the folder, created with mode 0700 when missing (its parent must exist), or an empty
// string when it cannot be used: it is not a real folder (a symbolic link counts as foreign),
// belongs to another user, lets the group or others in, is not fully open to its owner, or
// cannot be created.
QString RuntimeDir();

} // namespace platform
