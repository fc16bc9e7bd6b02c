#pragma once
// Counters of the scheduler tick that the start-up also resets.
#include <cstdint>

// Passes of the receive slot during a hand without a whole block (the silence watchdog).
inline std::int32_t g_nSilenceTicks = 0;
// Blink steps left of the chat history button.
inline int g_nBlinkCount = 0;
