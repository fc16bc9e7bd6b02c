/*
 * Keeps main's argc and argv pointers so the arguments can be read later and then overwritten in
 * place; read them with ProgramArguments before WipeProgramArguments, which leaves only empty
 * strings behind.
 */
#include "platform/program_arguments.h"

#include <QString>

#include <cstring>

namespace platform {
namespace {

int g_argc = 0;
char **g_argv = nullptr;

} // namespace

void KeepProgramArguments(int argc, char **argv)
{
    g_argc = argc;
    g_argv = argv;
}

QStringList ProgramArguments()
{
    QStringList arguments;
    for (int i = 1; i < g_argc && g_argv; ++i)
        arguments << QString::fromLocal8Bit(g_argv[i] ? g_argv[i] : "");
    return arguments;
}

void WipeProgramArguments()
{
    for (int i = 1; i < g_argc && g_argv; ++i) {
        if (g_argv[i])
            std::memset(g_argv[i], 0, std::strlen(g_argv[i]));
    }
}

} // namespace platform
