#pragma once
// The link with the lobby's window: posted messages, restoring and minimising it, and the table
// window's procedure that takes the lobby's requests. The lobby window is looked up by
// g_sLobbyCaption afresh every time; no handle is kept. Every message out and in is traced.
#include "platform/window_link.h"

#include <cstdint>

// To the lobby.
inline constexpr std::uint32_t kLobbyConnecting = 0x16;    // connecting; a refused login
inline constexpr std::uint32_t kLobbyLoginSent = 0x303;    // the login went out; it was accepted
inline constexpr std::uint32_t kLobbyDealt = 0x467;        // a deal reached the local seat
inline constexpr std::uint32_t kLobbyGameRunning = 0x465;  // answer: a game is running
inline constexpr std::uint32_t kLobbyLoginPending = 0x466; // answer: the login is still pending
inline constexpr std::uint32_t kLobbyTableClosed = 0x400;  // answer: the table is closed
// From the lobby.
inline constexpr std::uint32_t kLobbyQuery = 0x465;         // is a game running?
inline constexpr std::uint32_t kLobbyCloseRequest = 0x303;  // leave if that is possible now
inline constexpr std::uint32_t kLobbyLeaveRequest = 0x400;  // leave now
inline constexpr std::uint32_t kLobbyConnectRequest = 0x16; // connect to the table again

// Whether the last lookup by the scheduler or a leave path found the lobby window.
inline bool g_hLobby = false;

// Looks the lobby window up and keeps the result in g_hLobby.
bool FindLobbyWindow();

// Posts msg (wParam 0, lParam 0) to the lobby window when it exists; nothing otherwise.
void PostToLobby(std::uint32_t msg);

// Ends the program on a failure: the lobby window was needed and is not there.
[[noreturn]] void EndLobbyWindowNotFound();

// Restore and minimise the lobby window and wait for its answer. With an empty lobby caption
// they do nothing; a lobby window that cannot be found ends the program.
void RestoreLobbyWindow();
void MinimizeLobbyWindow();

// The table window's procedure: the lobby's query (0x465), close request (0x303), leave
// request (0x400) and connect request (0x16); every other message goes on to g_lpPrevWndProc
// and its result is returned. The listener of the table window calls it for every frame.
std::uint32_t TableWndProc(const platform::WindowMessage &m);
std::uint32_t TableWndProc(std::uint32_t msg, std::uint32_t wParam, std::uint32_t lParam);
