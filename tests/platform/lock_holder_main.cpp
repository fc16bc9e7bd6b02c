// Helper of the single-instance tests: takes the program lock in the folder given by
// MORVASK_RUNTIME_DIR, says "locked" or "busy", and keeps it until killed (at most 60 s).
#include "platform/single_instance.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool locked = platform::AcquireProgramLock();
    std::printf("%s\n", locked ? "locked" : "busy");
    std::fflush(stdout);
    if (!locked)
        return 1;
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
