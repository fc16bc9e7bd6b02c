#pragma once
// The whisper set up in the chat box: the prefix it put in front of the typed text and the seat
// bit of the player it addresses (0 when that player's seat is not known).
#include <QString>

#include <cstdint>

inline QString g_sWhisperPrefix;
inline std::uint8_t g_nWhisperSeat = 0;
// The chat box's text as it was when the prefix was put in front of it.
inline QString g_sChatSaved;
