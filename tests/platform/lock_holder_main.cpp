// Helper of the single-instance tests: takes the program lock in the folder given by
// MORVASK_RUNTIME_DIR, says "locked", "busy" or "unusable", and keeps it until killed (at most 60
// s).
#include "platform/single_instance.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const platform::LockState state = platform::AcquireProgramLock();
    std::printf("%s\n", state == platform::LockState::Held        ? "locked"
                        : state == platform::LockState::OtherCopy ? "busy"
                                                                  : "unusable");
    std::fflush(stdout);
    if (state != platform::LockState::Held)
        return 1;
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
