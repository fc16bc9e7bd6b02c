#pragma once
// Module-level state of the table window that the start-up puts into its start values.
#include <QString>

#include <array>
#include <cstdint>

// Latch and hover state of each bottom-bar button AnNiu(0..8).
inline std::array<bool, 9> g_ButtonDown{};
inline std::array<bool, 9> g_AnNiuHover{};

// The shortcut that closes the chat history: Alt seen, C seen (1 each).
inline std::array<std::int16_t, 2> g_KeyCombo{};

// The Enter key of the chat box may send a line.
inline bool g_bChatAllowed = true;
// The blue table picture is shown (else the green one).
inline bool g_bBlueTable = false;
// No ready press yet since start-up or the last leave.
inline bool g_bFirstStart = true;
// The first web pane failed to load its page; it stays hidden from then on.
inline bool g_vAdError = false;

// The four texts of the random seat-change display, 2 to 5 dots.
inline std::array<QString, 4> g_ShuffleText{};
