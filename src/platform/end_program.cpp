#include "platform/end_program.h"

#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] void EndProgram(const char *reason)
{
    platform::Trace("end", {QString::fromUtf8(reason)});
    std::fflush(nullptr);
    std::_Exit(0);
}
