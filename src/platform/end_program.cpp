#include "platform/end_program.h"

#include "platform/trace.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

std::function<void(const char *)> &EndHook()
{
    static std::function<void(const char *)> hook;
    return hook;
}

} // namespace

void SetEndProgramHookForTesting(std::function<void(const char *reason)> hook)
{
    EndHook() = std::move(hook);
}

[[noreturn]] void EndProgram(const char *reason)
{
    platform::Trace("end", {QString::fromUtf8(reason)});
    if (EndHook())
        EndHook()(reason);
    std::fflush(nullptr);
    std::_Exit(0);
}
