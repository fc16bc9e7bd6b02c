// The program's arguments in the process's own memory, which every local user can read through
// the process listing (/proc/<pid>/cmdline).
#pragma once

namespace platform {

// Called by main() with its own argc and argv.
void KeepProgramArguments(int argc, char **argv);

// Overwrites every kept argument but the program's name with zero bytes, so that the lobby's
// line (the credential, the proxy password) stops showing in process listings. Qt reads argv
// again on each QCoreApplication::arguments(), so call this only once the line has been read.
void WipeProgramArguments();

} // namespace platform
