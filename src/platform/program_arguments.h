// The program's arguments in the process's own memory, which every local user can read through
// the process listing (/proc/<pid>/cmdline).
#pragma once

#include <QStringList>

namespace platform {

// Called by main() with its own argc and argv.
void KeepProgramArguments(int argc, char **argv);

// The kept arguments after the program's name, as the system's locale decodes them. They are the
// program's own: Qt is never given them, so none of them is taken for one of its options.
QStringList ProgramArguments();

// Overwrites every kept argument but the program's name with zero bytes, so that the lobby's
// line (the credential, the proxy password) stops showing in process listings. Call this only
// once the line has been read.
void WipeProgramArguments();

} // namespace platform
