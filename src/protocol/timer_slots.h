#pragma once
// The software timer slots that the 50 ms scheduler tick advances: per slot an armed flag and a
// count of ticks. Arming a slot also sets its count to 0, so its first run comes one full period
// later. All disarmed at start-up.
#include <array>

inline constexpr int kTimerSlotCount = 10;

// The slots with a job; 4, 8 and 9 are never armed.
inline constexpr int kSlotSend = 0;           // one queued block per tick
inline constexpr int kSlotReceive = 1;        // one received block every second tick
inline constexpr int kSlotLogin = 2;          // announce the connection, then send the login
inline constexpr int kSlotChatBlink = 3;      // blink the chat button
inline constexpr int kSlotLinkWatch = 5;      // notice a lost link
inline constexpr int kSlotPlayCountdown = 6;  // once a second
inline constexpr int kSlotReadyCountdown = 7; // once a second

inline std::array<bool, kTimerSlotCount> g_TimerOn{};
inline std::array<int, kTimerSlotCount> g_TimerTicks{};
