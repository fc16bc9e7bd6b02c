#pragma once
// Reading the player information block into a PlayerInfo record, and the rules that turn a
// record into what the seat's panel shows.
#include "protocol/instruction_block.h"
#include "state/player_info.h"

#include <QString>

#include <cstdint>

// Fields of the player information block (instruction 20).
inline constexpr int kPlayerOwnSeatByte = 6;
inline constexpr int kPlayerReadyByte = 208;
inline constexpr int kPlayerSeatByte = 226;
inline constexpr int kPlayerWealthMultipleByte = 234;

// Fills every field of info from the block; an empty avatar code becomes "m1".
void ReadPlayerInfo(PlayerInfo &info, const InstructionBlock &msg);

// 0 below 20000 coins, 1 below 60000, 2 from 60000 on: the ready badge g_ReadyRes(tier).
int WealthTier(double coins);

// The avatar picture of an avatar code, 0..9 for men and 10..19 for women: "m1".."m10" give
// 0..9 and "w1".."w10" 10..19. A number of 11 or more, 0 ("m0", "m00") or one that is no digits
// gives the first picture of that sex. A code of another length than 2 or 3 gives fallback.
int AvatarIndex(const QString &code, int fallback);

// The money label: the amount as a whole decimal number (no exponent, no fraction), then
// "金币", or "金条" for gold bars.
QString CoinText(double amount, bool goldBars = false);

// The name tag label: "[" tag "] " nickname.
QString NameTagText(const PlayerInfo &info);

// A wealth multiplier field, LE32. A top byte of 0x80 or more would read as a negative
// multiplier; the value saturates at the largest one instead.
std::int32_t ReadWealthMultiple(const InstructionBlock &msg, int offset);
