#pragma once
// What the server says of each player at the table (the player information block), by screen
// position: 0 the local player, 1 left, 2 top, 3 right. Empty texts and zero numbers at start.
#include <QString>

#include <array>
#include <cstdint>

struct PlayerInfo
{
    QString Nickname;
    QString AvatarCode;   // "m" or "w" and 1..10; "m1" when the block leaves it empty
    std::uint8_t Sex = 0; // 1 man, 0 woman
    QString Place;
    double Points = 0;
    double Credit = 0;
    double Coins = 0;
    double ExtraValue1 = 0;
    QString LevelTitle;
    double ExtraValue2 = 0;
    double ExtraValue3 = 0;
    double ExtraValue4 = 0;
    std::int32_t Logins = 0;
    std::int32_t DropOuts = 0;
    std::int32_t Wins = 0;
    std::int32_t Losses = 0;
    QString AccountName;
    QString NameTag;
    QString VoiceCode;
    QString VoiceId;
    double SeatValue = 0; // its lowest byte is the described seat's bit
};

inline std::array<PlayerInfo, 4> g_PlayerInfo{};

// Empties a record when its seat empties: every text and number but the account name, the name
// tag, the two voice fields and the seat value, which the next player block overwrites anyway.
void EmptyPlayerInfo(PlayerInfo &info);
