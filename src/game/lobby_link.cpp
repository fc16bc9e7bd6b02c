/*
 * Finds, restores and minimises the lobby window by its caption, and posts messages to it.
 * SendSysCommand does nothing for an empty caption. When no window has that caption, it ends the
 * program through EndLobbyWindowNotFound. Otherwise it traces the system command and asks the
 * platform layer to restore or minimise the window.
 */
#include "game/lobby_link.h"

#include "platform/end_program.h"
#include "platform/runtime_dir.h"
#include "platform/trace_events.h"
#include "state/connection_settings.h"

#include <QString>

namespace {

using platform::LobbyDirection;

// Restores or minimises the lobby window and waits for its answer.
void SendSysCommand(std::uint32_t command)
{
    if (g_sLobbyCaption.trimmed().isEmpty())
        return;
    if (!platform::FindWindowByCaption(g_sLobbyCaption))
        EndLobbyWindowNotFound();
    platform::TraceLobby(LobbyDirection::Out, platform::kWmSysCommand, command);
    // Any command other than kScRestore minimises the window.
    if (command == platform::kScRestore)
        platform::RestoreWindowByCaption(g_sLobbyCaption);
    else
        platform::MinimizeWindowByCaption(g_sLobbyCaption);
}

} // namespace

void EndLobbyWindowNotFound()
{
    EndProgramOnFailure(EndStatus::Failure, "lobby window not found",
                        QStringLiteral("the lobby window \"%1\" is not there: nothing listens "
                                       "under that caption in the runtime folder %2")
                            .arg(g_sLobbyCaption, platform::RuntimeDirPath()));
}

bool FindLobbyWindow()
{
    g_hLobby = platform::FindWindowByCaption(g_sLobbyCaption);
    return g_hLobby;
}

void PostToLobby(std::uint32_t msg)
{
    // Only a message that the platform reports as posted is traced.
    if (platform::PostWindowMessage(g_sLobbyCaption, msg))
        platform::TraceLobby(LobbyDirection::Out, msg);
}

void RestoreLobbyWindow()
{
    SendSysCommand(platform::kScRestore);
}

void MinimizeLobbyWindow()
{
    SendSysCommand(platform::kScMinimize);
}
