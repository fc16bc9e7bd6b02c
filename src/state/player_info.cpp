/*
 * Rebuilds the record from defaults, carrying over only the account name, name tag, voice fields
 * and seat value.
 */
#include "state/player_info.h"

#include <utility>

void EmptyPlayerInfo(PlayerInfo &info)
{
    PlayerInfo empty;
    empty.AccountName = std::move(info.AccountName);
    empty.NameTag = std::move(info.NameTag);
    empty.VoiceCode = std::move(info.VoiceCode);
    empty.VoiceId = std::move(info.VoiceId);
    empty.SeatValue = info.SeatValue;
    info = std::move(empty);
}
