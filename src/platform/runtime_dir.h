#pragma once
// The per-user runtime folder that holds the window message link's sockets and the
// single-instance lock: $MORVASK_RUNTIME_DIR when set (tests run side by side with folders of
// their own), else $XDG_RUNTIME_DIR/morvask, else /tmp/morvask-<uid>.
#include <QString>

namespace platform {

// Returns the folder, created with mode 0700 when missing (its parent must exist), or an empty
// string when it cannot be used: it is not a real folder (a symbolic link counts as foreign),
// belongs to another user, or cannot be created. An existing folder of ours that others may enter
// is tightened to 0700.
QString RuntimeDir();

} // namespace platform
