/*
 * Decodes the fixed-layout player information block into a PlayerInfo and turns record values into
 * what a seat panel shows: the wealth tier, the avatar picture index, and the coin and name tag
 * labels. ReadPlayerInfo reads text and little-endian numbers at fixed offsets, and the other
 * helpers each work on one value. ClearPlayerOnLeave empties one seat's record in g_PlayerInfo.
 */
#include "game/seats/player_info.h"

#include "game/game_operations.h"
#include "protocol/pair_text.h"

#include <QChar>
#include <QLatin1Char>

#include <cstddef>
#include <cstdint>
#include <limits>

void ReadPlayerInfo(PlayerInfo &info, const InstructionBlock &msg)
{
    info.Nickname = GbkText(msg, 16, 47);
    info.AvatarCode = SingleByteText(msg, 48, 63);
    // The "m1" default makes AvatarIndex give picture 0 for a player who sent no code.
    if (info.AvatarCode.isEmpty())
        info.AvatarCode = QStringLiteral("m1");
    info.Sex = msg[64];
    info.Place = PairText(msg, 72, 79);
    info.Points = ReadLE64(msg, 80);
    info.Credit = ReadLE64(msg, 88);
    info.Coins = ReadLE64(msg, 96);
    info.ExtraValue1 = ReadLE64(msg, 104);
    info.LevelTitle = PairText(msg, 112, 127);
    info.ExtraValue2 = ReadLE64(msg, 128);
    info.ExtraValue3 = ReadLE64(msg, 136);
    info.ExtraValue4 = ReadLE64(msg, 144);
    info.Logins = ReadLE32(msg, 152);
    info.DropOuts = ReadLE32(msg, 156);
    info.Wins = ReadLE32(msg, 160);
    info.Losses = ReadLE32(msg, 164);
    info.AccountName = SingleByteText(msg, 168, 183);
    info.NameTag = PairText(msg, 184, 207);
    info.VoiceCode = SingleByteText(msg, 210, 217);
    info.VoiceId = SingleByteText(msg, 218, 225);
    info.SeatValue = ReadLE64(msg, 226);
}

// Example: 45000 coins is not below 20000 but is below 60000, so tier 1; exactly 60000 gives 2.
int WealthTier(double coins)
{
    if (coins < 20000)
        return 0;
    return coins < 60000 ? 1 : 2;
}

namespace {

int Digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
}

} // namespace

int AvatarIndex(const QString &code, int fallback)
{
    int n = 0;
    if (code.size() == 2) {
        const int d = Digit(code[1]);
        // Example: "m7" reads 7 and gives 6; "m0" reads 0, becomes -1 and then picture 0.
        n = d < 0 ? -1 : d - 1;
    } else if (code.size() == 3) {
        const int d1 = Digit(code[1]);
        const int d2 = Digit(code[2]);
        // Example: "w10" gives 10*1+0-1 = 9, then 19 after the offset for 'w'; "m12" gives 11, out
        // of range, so 0.
        n = d1 < 0 || d2 < 0 ? -1 : 10 * d1 + d2 - 1;
    } else {
        return fallback;
    }
    // A number outside 1..10 has no picture of its own.
    if (n < 0 || n >= 10)
        n = 0;
    // Any first character other than 'w' gets no offset.
    if (code[0] == QLatin1Char('w'))
        n += 10;
    return n;
}

QString CoinText(double amount, bool goldBars)
{
    return QString::number(amount, 'f', 0) +
           (goldBars ? QStringLiteral("金条") : QStringLiteral("金币"));
}

QString NameTagText(const PlayerInfo &info)
{
    return QLatin1Char('[') + info.NameTag + QStringLiteral("] ") + info.Nickname;
}

std::int32_t ReadWealthMultiple(const InstructionBlock &msg, int offset)
{
    const auto u = static_cast<std::uint32_t>(ReadLE32(msg, offset));
    constexpr auto kMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    // Example: bytes reading as 0x80000000 exceed kMax, so 2147483647 is returned instead of a
    // negative value.
    return static_cast<std::int32_t>(u > kMax ? kMax : u);
}

void ClearPlayerOnLeave(int p)
{
    // An index outside g_PlayerInfo is ignored, so nothing changes.
    if (p >= 0 && p < int(g_PlayerInfo.size()))
        EmptyPlayerInfo(g_PlayerInfo[std::size_t(p)]);
}
