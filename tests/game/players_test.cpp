// The players at the table: the player information, departure and ready reports and the table
// state report, dispatched with blocks into a real table window.
#include "connection_test_support.h"

#include "game/connection/dispatcher.h"
#include "game/seats/player_info.h"
#include "platform/gbk_text.h"
#include "platform/message_box.h"
#include "platform/socket.h"
#include "platform/socket_port.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/pair_text.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "table/controls/picture_ids.h"
#include "table/controls/scale.h"
#include "table/display/wealth_label.h"
#include "table/main_form.h"
#include "table/table_state.h"
#include "table_server.h"
#include "wait.h"

#include <QByteArray>
#include <QPoint>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Converts the text to GBK bytes and copies them one by one from offset at onward, with nothing
// written after the last byte, so the field's length comes only from the text.
void PutGbk(InstructionBlock &b, int at, const QString &text)
{
    const std::string bytes = platform::ToGbk(text);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        b[at + int(i)] = std::uint8_t(bytes[i]);
}

// Writes v little-endian over eight bytes, lowest byte first: 65432 (0xFF98) puts 0x98 at at and
// 0xFF at at+1, and zeros in the other six.
void PutLe64(InstructionBlock &b, int at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// One seat's profile as a test lays it into an info block; the defaults make a seat-1 player, and
// each test changes only what it checks.
struct Player
{
    // Seat value written at byte 226; the tests use the single bits 1, 2, 4 and 8 as seats, and
    // other values get the block dropped.
    int seat = 1;
    QString nickname = QStringLiteral("玩家");
    QString account = QStringLiteral("acct");
    QByteArray avatar = "m1";
    int sex = 1;
    std::uint64_t coins = 1000;
    QString level = QStringLiteral("第一级");
    QString tag = QStringLiteral("新手");
    QByteArray voice = "05";
    bool ready = false;
    // Written as a signed little-endian 32-bit value at byte 234; 0 is what hides the multiplier
    // label.
    std::uint32_t multiple = 0;
};

// Lays a Player into an InstrPlayerInfo block at fixed offsets: nickname at 16, avatar at 48, sex
// at 64, a fixed place at 72, coins at 96, level at 112, account from 168 to 183, tag at 184,
// ready at 208, voice at 210, seat at 226 and multiple at 234. ownSeat goes to byte 6 as the
// receiver's own seat.
InstructionBlock PlayerBlock(const Player &pl, int ownSeat)
{
    InstructionBlock b;
    b[kInstrByte] = InstrPlayerInfo;
    b[6] = std::uint8_t(ownSeat);
    PutGbk(b, 16, pl.nickname);
    for (int i = 0; i < pl.avatar.size(); ++i)
        b[48 + i] = std::uint8_t(pl.avatar[i]);
    b[64] = std::uint8_t(pl.sex);
    PutGbk(b, 72, QStringLiteral("北京"));
    PutLe64(b, 96, pl.coins);
    PutGbk(b, 112, pl.level);
    WriteSingleByteText(b, 168, 183, pl.account);
    PutGbk(b, 184, pl.tag);
    b[208] = pl.ready ? 1 : 0;
    for (int i = 0; i < pl.voice.size(); ++i)
        b[210 + i] = std::uint8_t(pl.voice[i]);
    b[226] = std::uint8_t(pl.seat);
    WriteLE32(b, 234, std::int32_t(pl.multiple));
    return b;
}

// Builds an InstrPlayerLeft block naming the account from byte 16. With shifted, byte 8 is set and
// the first name byte is stored one higher, so "top" is sent with 't' + 1. Byte 11 flags the
// 10-second countdown.
InstructionBlock Departure(const QByteArray &account, bool shifted = false, bool tenSeconds = false)
{
    InstructionBlock b;
    b[kInstrByte] = InstrPlayerLeft;
    b[8] = shifted ? 1 : 0;
    b[11] = tenSeconds ? 1 : 0;
    for (int i = 0; i < account.size(); ++i)
        b[16 + i] = std::uint8_t(account[i]);
    // The guard means a shifted empty name leaves byte 16 unwritten.
    if (shifted && !account.isEmpty())
        b[16] = std::uint8_t(account[0] + 1);
    return b;
}

// Builds an InstrPlayerReady block: byte 15 holds the ready flag (0 takes the badge away) and the
// account starts at byte 16.
InstructionBlock ReadyReport(const QByteArray &account, int ready = 1)
{
    InstructionBlock b;
    b[kInstrByte] = InstrPlayerReady;
    b[15] = std::uint8_t(ready);
    for (int i = 0; i < account.size(); ++i)
        b[16 + i] = std::uint8_t(account[i]);
    return b;
}

// Builds an InstrTableState block. Byte 15 picks the report: 0 is the new-game screen, 1 players
// left, 2 the next game, 3 a coin shortage. Byte 6 is the mask of seat bits still present, so 15
// means all four; bytes 11 and 13 carry report-specific values.
InstructionBlock TableState(int report, int mask = 0, int b11 = 0, int b13 = 0)
{
    InstructionBlock b;
    b[kInstrByte] = InstrTableState;
    b[15] = std::uint8_t(report);
    b[6] = std::uint8_t(mask);
    b[11] = std::uint8_t(b11);
    b[13] = std::uint8_t(b13);
    return b;
}

// The one route by which the tests feed blocks to HandleInstruction; the block is taken by value,
// so the handler gets its own copy.
void Dispatch(InstructionBlock b)
{
    HandleInstruction(b);
}

// --- Texts and rules, as tables of cases ---

TEST(PlayerTexts, MoneyNameTagAndLevelLabels)
{
    // bars picks which coin suffix is used. The last two cases check that values at and above 2^53
    // come out as full digits.
    const struct
    {
        double amount;
        bool bars;
        const char *text;
    } money[] = {
        {0, false, "0金币"},
        {19999, false, "19999金币"},
        {1234567, true, "1234567金条"},
        {9007199254740992.0, false, "9007199254740992金币"}, // 2^53, no exponent
        {1e19, false, "10000000000000000000金币"},
    };
    for (const auto &c : money)
        EXPECT_EQ(CoinText(c.amount, c.bars), QString::fromUtf8(c.text)) << c.text;

    // The tag is always wrapped in brackets before the nickname, even when it is empty.
    PlayerInfo info;
    info.NameTag = QStringLiteral("状元");
    info.Nickname = QStringLiteral("小明");
    EXPECT_EQ(NameTagText(info), QStringLiteral("[状元] 小明"));
    info.NameTag.clear();
    EXPECT_EQ(NameTagText(info), QStringLiteral("[] 小明"));

    // Level titles and places travel as pairs of GBK bytes.
    const struct
    {
        const char *text;
        int first, last;
        const char *read;
    } pairs[] = {
        {"第一级", 112, 127, "第一级"},
        {"第十一级", 112, 127, "第十一级"},
        {"第四十级", 112, 127, "第四十级"},
        {"黑龙江省会", 72, 79, "黑龙江省"}, // 8 bytes hold 4 characters
        {"", 184, 207, ""},
    };
    // Each case writes its text at first and puts a stray byte right after last, so a reader that
    // ran past its field would show an extra character. The fourth case shows eight bytes from 72
    // to 79 keeping four characters and dropping the fifth.
    for (const auto &c : pairs) {
        InstructionBlock b;
        PutGbk(b, c.first, QString::fromUtf8(c.text));
        if (c.last + 1 < kBlockSize)
            b[c.last + 1] = 0xB0; // the next field's bytes are not read
        EXPECT_EQ(PairText(b, c.first, c.last), QString::fromUtf8(c.read)) << c.text;
    }
    // One whole pair sits at 270 and 271; the range ending at 300 runs past the block and is cut
    // to it, and the one-byte range at 271 cannot hold a pair.
    InstructionBlock tail;
    tail[270] = 0xB0;
    tail[271] = 0xA1;
    EXPECT_EQ(PairText(tail, 270, 300), QStringLiteral("啊")) << "cut to the block";
    EXPECT_EQ(PairText(tail, 271, 271), QString()) << "half a pair is not read";
}

TEST(PlayerTexts, AvatarTierAndMultiplierRules)
{
    const struct
    {
        const char *code;
        int index;
    } avatars[] = {
        {"m1", 0},  {"m10", 9}, {"w1", 10}, {"w10", 19},  {"m12", 0}, {"w12", 10},
        {"m0", 0},  {"m00", 0}, {"mx", 0},  {"wx", 10},   {"m1x", 0}, {"m5", 4},
        {"w7", 16}, {"W7", 6},  {"m", 2},   {"m1234", 2},
    };
    // The second argument is the fallback index. m1 to m10 give 0 to 9 and w1 to w10 give 10 to
    // 19. A bad number (m12, m0, mx, m1x) falls to the first index of its letter. A letter other
    // than w counts as m, so W7 gives 6. A missing or overlong number (m, m1234) returns the
    // fallback 2.
    for (const auto &c : avatars)
        EXPECT_EQ(AvatarIndex(QString::fromLatin1(c.code), 2), c.index) << c.code;

    const struct
    {
        double coins;
        int tier;
    } tiers[] = {{0, 0}, {19999, 0}, {20000, 1}, {59999, 1}, {60000, 2}, {1e18, 2}};
    // The thresholds are 20000 for tier 1 and 60000 for tier 2; values from 60000 up stay at tier
    // 2.
    for (const auto &c : tiers)
        EXPECT_EQ(WealthTier(c.coins), c.tier) << c.coins;

    // 150 written little-endian at 234 reads back as 150. Setting the top byte 237 to 0x80 sets
    // the sign bit of the 32-bit value.
    InstructionBlock b;
    WriteLE32(b, 234, 150);
    EXPECT_EQ(ReadWealthMultiple(b, 234), 150);
    b[237] = 0x80;
    EXPECT_EQ(ReadWealthMultiple(b, 234), std::numeric_limits<std::int32_t>::max())
        << "saturates instead of turning negative";

    // The font size depends on the global X scale, so the test saves it, checks two digits against
    // three at two scales, and restores it for the tests that follow.
    const float sx = g_sngScaleX;
    g_sngScaleX = 1.0f;
    EXPECT_EQ(WealthLabelFontSize(99), 16);
    EXPECT_EQ(WealthLabelFontSize(100), 12);
    g_sngScaleX = 0.78125f;
    EXPECT_EQ(WealthLabelFontSize(99), 15);
    EXPECT_EQ(WealthLabelFontSize(150), 11);
    g_sngScaleX = sx;
}

TEST(PlayerTexts, ReadPlayerInfoFillsEveryField)
{
    // The block's avatar bytes are left empty, yet AvatarCode reads "m1". The other numeric fields
    // get distinct values so that a wrong offset shows up as a wrong number.
    Player pl;
    pl.avatar = "";
    pl.coins = 65432;
    InstructionBlock b = PlayerBlock(pl, 2);
    PutLe64(b, 80, 11);
    PutLe64(b, 88, 22);
    PutLe64(b, 104, 33);
    PutLe64(b, 128, 44);
    PutLe64(b, 136, 55);
    PutLe64(b, 144, 66);
    WriteLE32(b, 152, 7);
    WriteLE32(b, 156, 8);
    WriteLE32(b, 160, 9);
    WriteLE32(b, 164, 10);
    WriteSingleByteText(b, 218, 225, QStringLiteral("vid"));
    PlayerInfo info;
    ReadPlayerInfo(info, b);
    EXPECT_EQ(info.Nickname, pl.nickname);
    EXPECT_EQ(info.AvatarCode, QStringLiteral("m1"));
    EXPECT_EQ(info.Sex, 1);
    EXPECT_EQ(info.Place, QStringLiteral("北京"));
    EXPECT_EQ(info.Points, 11);
    EXPECT_EQ(info.Credit, 22);
    EXPECT_EQ(info.Coins, 65432);
    EXPECT_EQ(info.ExtraValue1, 33);
    EXPECT_EQ(info.LevelTitle, pl.level);
    EXPECT_EQ(info.ExtraValue2, 44);
    EXPECT_EQ(info.ExtraValue3, 55);
    EXPECT_EQ(info.ExtraValue4, 66);
    EXPECT_EQ(info.Logins, 7);
    EXPECT_EQ(info.DropOuts, 8);
    EXPECT_EQ(info.Wins, 9);
    EXPECT_EQ(info.Losses, 10);
    EXPECT_EQ(info.AccountName, pl.account);
    EXPECT_EQ(info.NameTag, pl.tag);
    EXPECT_EQ(info.VoiceCode, QStringLiteral("05"));
    EXPECT_EQ(info.VoiceId, QStringLiteral("vid"));
    EXPECT_EQ(info.SeatValue, 1);

    // EmptyPlayerInfo clears the profile (names, avatar, level, counts, sex) but keeps the
    // account, tag, voice code and seat value.
    EmptyPlayerInfo(info);
    EXPECT_TRUE(info.Nickname.isEmpty());
    EXPECT_TRUE(info.AvatarCode.isEmpty());
    EXPECT_TRUE(info.LevelTitle.isEmpty());
    EXPECT_EQ(info.Coins, 0);
    EXPECT_EQ(info.Losses, 0);
    EXPECT_EQ(info.Sex, 0);
    EXPECT_EQ(info.AccountName, pl.account);
    EXPECT_EQ(info.NameTag, pl.tag);
    EXPECT_EQ(info.VoiceCode, QStringLiteral("05"));
    EXPECT_EQ(info.SeatValue, 1);
}

// --- On the table window ---

class Players : public TableTest
{
protected:
    // Texts of every item in system-message list `list`, in order; the tests use lists 0 and 1.
    QStringList SysLines(int list)
    {
        QStringList lines;
        for (int i = 0; i < Form().Sysmsg[std::size_t(list)]->count(); ++i)
            lines << Form().Sysmsg[std::size_t(list)]->item(i)->text();
        return lines;
    }
    // The picture id (field 2) of the last "picture" trace event for the control, or an empty
    // string if nothing was drawn there.
    QString PictureOf(const QString &control)
    {
        const auto events = trace_.Events(QStringLiteral("picture"), control);
        return events.empty() ? QString() : events.back().value(2);
    }

    // The local player sits on seat 2; the others on 4 (left), 8 (top) and 1 (right).
    std::array<Player, 4> four_{};
    // Sends the four blocks in this order, with own seat 2 in every one. The coins straddle the
    // tier thresholds, only the fourth player has no tag, and the sexes come out as 0, 1, 2, 1.
    void SeatFour()
    {
        const int seats[] = {2, 4, 8, 1};
        const char *names[] = {"我自己", "左家", "对家", "右家"};
        const char *accounts[] = {"me", "left", "top", "right"};
        const char *avatars[] = {"m3", "w10", "m10", "w2"};
        const std::uint64_t coins[] = {19999, 20000, 59999, 60000};
        for (int p = 0; p < 4; ++p) {
            Player &pl = four_[std::size_t(p)];
            pl.seat = seats[p];
            pl.nickname = QString::fromUtf8(names[p]);
            pl.account = QString::fromLatin1(accounts[p]);
            pl.avatar = avatars[p];
            pl.coins = coins[p];
            pl.level = QStringLiteral("第%1级").arg(QStringList{"一", "十", "二十一", "四十"}[p]);
            pl.tag = p == 3 ? QString() : QStringLiteral("会员");
            pl.sex = p == 2 ? 2 : p % 2;
            Dispatch(PlayerBlock(pl, 2));
        }
    }
};

// Display slots follow the seat layout, not the order of arrival: own seat 2 in slot 0, then seats
// 4, 8 and 1. Avatar indexes: m3 → 2, w10 → 19, m10 → 9, w2 → 11.
TEST_F(Players, FourPlayersAreSeatedWithTheirProfiles)
{
    SeatFour();
    EXPECT_EQ(g_Seats[0].SeatBit, 2);
    EXPECT_EQ(g_nPlayerCount, 4);
    const char *nid[] = {"[会员] 我自己", "[会员] 左家", "[会员] 对家", "[] 右家"};
    const char *cash[] = {"19999金币", "20000金币", "59999金币", "60000金币"};
    const char *level[] = {"第一级", "第十级", "第二十一级", "第四十级"};
    const int avatar[] = {2, 19, 9, 11};
    const char *accounts[] = {"me", "left", "top", "right"};
    const int seats[] = {2, 4, 8, 1};
    for (std::size_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Form().Nid[p]->text(), QString::fromUtf8(nid[p]));
        EXPECT_EQ(Form().Cash[p]->text(), QString::fromUtf8(cash[p]));
        EXPECT_EQ(Form().Level[p]->text(), QString::fromUtf8(level[p]));
        EXPECT_EQ(g_Seats[p].Name, QString::fromLatin1(accounts[p]));
        EXPECT_EQ(g_Seats[p].SeatBit, seats[p]);
        const QString pic = QString::number(PictureId(g_AvatarRes, avatar[p]));
        EXPECT_EQ(PictureOf(QStringLiteral("Tou(%1)").arg(p)), pic);
        EXPECT_EQ(Form().Score->Tou[p]->property("Tag").toString(), QString::number(avatar[p]));
        EXPECT_EQ(Form().Score->ID[p]->text(), four_[p].nickname);
        EXPECT_EQ(Form().Hero->ID[p]->text(), four_[p].nickname);
        EXPECT_EQ(g_SeatProfile[p].Id, four_[p].nickname);
        EXPECT_EQ(g_SeatProfile[p].Pic, QString::number(avatar[p]));
        // Ready badges by wealth tier: 19999 → 0, 20000 and 59999 → 1, 60000 → 2.
        const int tier = p == 0 ? 0 : p == 3 ? 2 : 1;
        EXPECT_EQ(PictureOf(QStringLiteral("OK(%1)").arg(p)),
                  QString::number(PictureId(g_ReadyRes, tier)));
        EXPECT_TRUE(Form().OK[p]->isHidden()) << "nobody said ready";
    }
    // The third block turned the voice of every seat with sex 0 or 1 into "27"; the fourth
    // came after the count had moved past 3.
    EXPECT_EQ(g_PlayerInfo[0].VoiceCode, QStringLiteral("27"));
    EXPECT_EQ(g_PlayerInfo[1].VoiceCode, QStringLiteral("27"));
    EXPECT_EQ(g_PlayerInfo[2].VoiceCode, QStringLiteral("05")) << "sex 2 keeps its code";
    EXPECT_EQ(g_PlayerInfo[3].VoiceCode, QStringLiteral("05"));
    // No block in the set presses the button state of slot 2.
    EXPECT_FALSE(g_ButtonDown[2]);

    // The fourth block reset the table once and announced the start; a repeated one does not.
    EXPECT_TRUE(g_bTableReset);
    EXPECT_EQ(SysLines(0), QStringList{QStringLiteral("游戏将在15秒内开始")});
    // One extra chat line, so a count of 2 below shows that the repeated block added no second
    // start line.
    Form().AddSysMsg(0, QStringLiteral("chat"));
    Player again = four_[1];
    again.coins = 5;
    Dispatch(PlayerBlock(again, 8)); // another own-seat byte changes nothing
    EXPECT_EQ(g_Seats[0].SeatBit, 2);
    EXPECT_EQ(SysLines(0).size(), 2);
    // The repeat still refreshes the profile: the left seat's cash now shows 5.
    EXPECT_EQ(Form().Cash[1]->text(), QStringLiteral("5金币"));
}

// The label shows the smallest seat multiple: 150 alone, then 20 once bob's 20 arrives, with two
// digits getting the larger font.
TEST_F(Players, TheWealthMultiplierShowsTheSmallestSeatValue)
{
    Player a;
    a.seat = 1;
    a.multiple = 150;
    Dispatch(PlayerBlock(a, 1));
    EXPECT_FALSE(Form().lbwealth->isHidden());
    EXPECT_FALSE(Form().Imgwealth->isHidden());
    EXPECT_EQ(Form().lbwealth->text(), QStringLiteral("150"));
    EXPECT_EQ(Form().lbwealth->font().pointSizeF(), 12);
    Player b;
    b.seat = 2;
    b.account = QStringLiteral("bob");
    b.multiple = 20;
    Dispatch(PlayerBlock(b, 1));
    EXPECT_EQ(Form().lbwealth->text(), QStringLiteral("20"));
    EXPECT_EQ(Form().lbwealth->font().pointSizeF(), 16);

    // bob leaves: his multiplier goes and the label is placed for what is left (150, three
    // digits); the table reset that follows hides it until the next deal shows it again.
    Dispatch(Departure("bob"));
    // One multiple per display slot; only slot 0, the local seat with 150, keeps its value.
    EXPECT_EQ(g_WealthMultiple, (std::array<std::int32_t, 4>{150, 0, 0, 0}));
    EXPECT_EQ(Form().lbwealth->pos(), QPoint(52, 522));
    EXPECT_TRUE(Form().lbwealth->isHidden());

    // A seat with multiple 0 becomes the smallest value, and both the label and its picture hide.
    Player c;
    c.seat = 4;
    c.multiple = 0;
    Dispatch(PlayerBlock(c, 1));
    EXPECT_TRUE(Form().lbwealth->isHidden());
    EXPECT_TRUE(Form().Imgwealth->isHidden());
}

TEST_F(Players, ABlockWithoutASeatBitIsIgnoredAndTraced)
{
    EXPECT_EQ(g_nInfoCount, 0) << "at start";
    // 0, 3, 5, 15 and 0x13 are not one of the bits 1, 2, 4, 8, so none of them names a seat.
    for (int seat : {0, 3, 5, 15, 0x13}) {
        Player pl;
        pl.seat = seat;
        Dispatch(PlayerBlock(pl, 1));
    }
    Player own;
    own.seat = 1;
    // Byte 6 = 6 is not a single seat bit.
    Dispatch(PlayerBlock(own, 6)); // the own seat is not known yet and this is no seat bit
    EXPECT_EQ(g_nInfoCount, 0);
    EXPECT_EQ(g_nPlayerCount, 0);
    EXPECT_EQ(g_Seats[0].SeatBit, 0);
    for (std::size_t p = 0; p < 4; ++p)
        EXPECT_TRUE(Form().Nid[p]->text().isEmpty());
    // 0x13 has the low bits 3: also no seat.
    EXPECT_EQ(trace_.Events(QStringLiteral("dropped")).size(), 6u);
    EXPECT_TRUE(trace_.Events(QStringLiteral("picture")).empty());
}

TEST_F(Players, ReadyReportsShowBadgesAndThreeReadyOthersResetTheTable)
{
    SeatFour();
    // Cleared after seating, so any reset seen below comes from the ready reports.
    g_bTableReset = false;
    Dispatch(ReadyReport("me"));
    EXPECT_FALSE(Form().OK[0]->isHidden());
    EXPECT_FALSE(g_bTableReset) << "the local badge alone resets nothing";
    Dispatch(ReadyReport("left", 0));
    EXPECT_TRUE(Form().OK[1]->isHidden());
    // An account on no seat is ignored.
    Dispatch(ReadyReport("nobody"));
    Dispatch(ReadyReport("left"));
    Dispatch(ReadyReport("top"));
    EXPECT_FALSE(g_bTableReset);
    // Set to a nonzero value so the check below shows that the reset zeroes the info count.
    g_nInfoCount = 2;
    // Right is the third other seat to be ready (left, top, right), which triggers the reset.
    Dispatch(ReadyReport("right"));
    EXPECT_TRUE(g_bTableReset);
    EXPECT_EQ(g_nInfoCount, 0);
}

TEST_F(Players, ADepartureFreesTheSeatAndBetweenGamesRestartsTheReadyCountdown)
{
    SeatFour();
    // Pending new game plus in-game is the between-games case that starts the ready countdown.
    g_bNewGamePending = true;
    g_bInGame = true;
    // A line in list 1, to show that the departure clears that list.
    Form().AddSysMsg(1, QStringLiteral("x"));
    // The shifted name: byte 16 holds 't' + 1.
    Dispatch(Departure("top", true, true));
    EXPECT_TRUE(g_Seats[2].Name.isEmpty());
    EXPECT_TRUE(g_PlayerInfo[2].Nickname.isEmpty());
    EXPECT_TRUE(Form().Nid[2]->text().isEmpty());
    EXPECT_TRUE(Form().Cash[2]->text().isEmpty());
    EXPECT_TRUE(Form().Level[2]->text().isEmpty());
    EXPECT_TRUE(Form().Tou[2]->pixmap().isNull());
    EXPECT_EQ(Form().Nid[1]->text(), QStringLiteral("[会员] 左家"));
    EXPECT_EQ(g_nPlayerCount, 3);
    EXPECT_FALSE(g_bTableReset);
    const QStringList lines = SysLines(0);
    ASSERT_EQ(lines.size(), 1);
    // The line names the leaver by nickname and ends with a clock time; only its shape is checked
    // because the time changes.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^对家退出了游戏 ([1-9]?\\d):([1-5]?\\d):([1-5]?\\d)$"))
            .match(lines[0])
            .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(SysLines(1).isEmpty());
    // Between games: a 10-second ready countdown with the clock.
    EXPECT_FALSE(g_bNewGamePending);
    EXPECT_FALSE(g_bInGame);
    EXPECT_TRUE(g_TimerOn[kSlotReadyCountdown]);
    EXPECT_EQ(g_nCountdown, 10);
    EXPECT_EQ(Form().Number->text(), QStringLiteral("10"));
    EXPECT_FALSE(Form().Number->isHidden());
    EXPECT_FALSE(Form().ucTimeFrame->isHidden());
    EXPECT_TRUE(Form().TimerKeepAlive->isActive());

    // Mid-game (nothing pending) no countdown starts; 15 s, or 1 s in away mode, otherwise.
    g_TimerOn[kSlotReadyCountdown] = false;
    // Nothing is pending now, so this departure starts no countdown.
    Dispatch(Departure("left"));
    EXPECT_FALSE(g_TimerOn[kSlotReadyCountdown]);
    g_bNewGamePending = true;
    Dispatch(Departure("right"));
    EXPECT_EQ(g_nCountdown, 15);
    g_bNewGamePending = true;
    g_bHiddenAuto = true;
    // Away mode overrides the 10-second flag. "someone" sits on no seat, so the count stays at the
    // 1 left after top, left and right went.
    Dispatch(Departure("someone", false, true));
    EXPECT_EQ(g_nCountdown, 1);
    EXPECT_EQ(g_nPlayerCount, 1);
}

TEST_F(Players, AShiftedEmptyNameNamesNobodyNotEvenAnUnnamedLocalSeat)
{
    Player pl;
    pl.seat = 1;
    // The local seat gets an empty account, so an empty departure name could match it.
    pl.account.clear();
    Dispatch(PlayerBlock(pl, 1));
    ASSERT_TRUE(g_Seats[0].Name.isEmpty());
    // The shifted flag with an empty name leaves byte 16 untouched (see Departure), and the local
    // seat is still not taken as the one leaving.
    InstructionBlock b = Departure("", true);
    Dispatch(b);
    EXPECT_EQ(g_nPlayerCount, 1);
    EXPECT_EQ(Form().Nid[0]->text(), QStringLiteral("[新手] 玩家"));
}

TEST_F(Players, TheLocalPlayersDepartureEndsTheProgram)
{
    // The body runs in a child process. The departure must end it with code 0; if the dispatch
    // returns, _Exit(3) makes the check fail.
    EXPECT_EXIT(
        {
            SeatFour();
            Dispatch(Departure("me"));
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
}

// --- The table state ---

TEST_F(Players, TheNextGameKeepsTheThreadNumberAndTheNewGameScreenArmsTheDisplay)
{
    Form().show();
    InstructionBlock next = TableState(2);
    // The thread number travels little-endian at byte 268 and is kept as written.
    WriteLE32(next, 268, 0x01020304);
    Form().ImgShuffle->show();
    Dispatch(next);
    EXPECT_EQ(g_nThreadNo, 0x01020304);
    EXPECT_TRUE(g_bNewGamePending);
    EXPECT_TRUE(Form().ImgShuffle->isHidden());

    // Preset to 5 so the 120 below proves the screen report overwrites it from byte 16.
    isWealthMutiple = 5;
    // Byte 11 = 1 arms the shuffle display without showing it; the image is placed 44 pixels right
    // of the clock image.
    InstructionBlock screen = TableState(0, 0, 1, 0);
    WriteLE32(screen, 16, 120);
    Dispatch(screen);
    EXPECT_FALSE(g_bNewGamePending);
    EXPECT_TRUE(g_bSeatChange);
    EXPECT_TRUE(g_bShuffleArmed);
    EXPECT_FALSE(g_bShuffleShown);
    EXPECT_EQ(isWealthMutiple, 120);
    EXPECT_EQ(Form().lbwealth->text(), QStringLiteral("120"));
    EXPECT_FALSE(Form().lbwealth->isHidden());
    EXPECT_EQ(Form().ImgShuffle->pos(), QPoint(Form().Time_Img->width() + 44, 405));

    // Shown at once: the display shows and the multiplier label hides.
    g_bNewGamePending = true;
    // Byte 13 = 1 shows the display at once, starting its timer.
    Dispatch(TableState(0, 0, 0, 1));
    EXPECT_TRUE(g_bShuffleShown);
    EXPECT_FALSE(Form().LblShuffle->isHidden());
    EXPECT_TRUE(Form().TimerShuffle->isActive());
    EXPECT_TRUE(Form().lbwealth->isHidden());
    // A player block ends the display.
    Player pl;
    // Any player-info block disarms and hides the display and stops its timer.
    Dispatch(PlayerBlock(pl, 1));
    EXPECT_FALSE(g_bShuffleShown);
    EXPECT_FALSE(g_bShuffleArmed);
    EXPECT_TRUE(Form().LblShuffle->isHidden());
    EXPECT_FALSE(Form().TimerShuffle->isActive());
}

// True only for exactly one line that names the local and top players with commas, as SeatFour
// seated them.
bool NamesTheLocalPlayerToo(const QStringList &lines)
{
    return lines.size() == 1 && lines[0].startsWith(QStringLiteral("我自己,对家,退出了游戏！ "));
}

class TableStateOnline : public Players
{
protected:
    // Order matters: the base set-up first, then the server must listen before the connection. The
    // two timers are started so the tests can see them stopped.
    void SetUp() override
    {
        Players::SetUp();
        ASSERT_TRUE(server_.Listen());
        ASSERT_TRUE(ConnectTo(server_));
        g_bLoggedIn = true;
        g_bCanReconnect = true;
        Form().TimerBong->start();
        Form().TimerKeepAlive->start();
    }
    peers::TableServer server_;
};

TEST_F(TableStateOnline, PlayersLeftNamesThemEmptiesTheSeatsAndClosesTheLink)
{
    SeatFour(); // local seat 2; seat 8 is the top player
    g_TimerOn[kSlotReadyCountdown] = true;
    // Mask 15 has every seat bit, so no one is missing.
    Dispatch(TableState(1, 15));
    EXPECT_TRUE(g_TimerOn[kSlotReadyCountdown]) << "all four present: nothing happens";

    // Mask 7 = 1 + 2 + 4 lacks seat 8. Every other slot is still emptied, while the local slot
    // keeps its profile.
    Dispatch(TableState(1, 7)); // seat 8 missing
    EXPECT_FALSE(g_TimerOn[kSlotReadyCountdown]);
    EXPECT_TRUE(g_bOtherLeft);
    EXPECT_EQ(g_nPlayerCount, 3);
    for (std::size_t p = 1; p < 4; ++p) {
        EXPECT_TRUE(Form().Nid[p]->text().isEmpty());
        EXPECT_TRUE(g_Seats[p].Name.isEmpty());
    }
    EXPECT_EQ(Form().Nid[0]->text(), QStringLiteral("[会员] 我自己"));
    const QStringList lines = SysLines(0);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("对家,退出了游戏！ ")));
    EXPECT_EQ(SysLines(1), QStringList{QStringLiteral("对家,请退出重新开始游戏.")});
    ASSERT_TRUE(Form().frmOtherExit.IsLoaded());
    EXPECT_EQ(Form().frmOtherExit->Label1->text(),
              QStringLiteral("玩家对家,退出了游戏！游戏结束！"));
    EXPECT_TRUE(Form().Hero->isVisible());
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
    EXPECT_FALSE(Form().TimerBong->isActive());
    // The link is closed before any ready block could go out, so the server gets none.
    EXPECT_TRUE(ReceivedBlocks(server_, InstrReady).empty()) << "the link is closed first";
}

TEST_F(TableStateOnline, PlayersLeftEndsTheProgramOnlyWhenTheLocalSeatIsTheHighestMissing)
{
    SeatFour();                          // local seat 2
    // Mask 5 keeps seats 1 and 4. The highest missing seat is 8, not the local seat, so the
    // program goes on and the line names the local player as well.
    Dispatch(TableState(1, 15 - 2 - 8)); // 2 and 8 missing: 8 is the highest
    EXPECT_TRUE(NamesTheLocalPlayerToo(SysLines(0)));
    EXPECT_EXIT(
        {
            SeatFour();
            Dispatch(TableState(1, 15 - 2 - 1)); // 2 and 1 missing: 2 is the highest
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(TableStateOnline, AnotherPlayersShortageOnlyAddsTheLine)
{
    SeatFour();
    // Mask 10 leaves out seats 1 and 4. The line names right (seat 1) before left (seat 4), and
    // the connection and reconnect flag stay.
    Dispatch(TableState(3, 15 - 4 - 1)); // left (4) and right (1) are short
    EXPECT_EQ(SysLines(0), QStringList{QStringLiteral("玩家右家，左家金币不够，退出游戏！")});
    EXPECT_TRUE(Form().Score->isVisible());
    EXPECT_FALSE(Form().frmOtherExit.IsLoaded());
    EXPECT_EQ(Form().Winsock1->State(), platform::sckConnected);
    EXPECT_TRUE(g_bCanReconnect);
    // With every seat present, the line names nobody.
    Dispatch(TableState(3, 15));
    EXPECT_EQ(SysLines(0), QStringList{QStringLiteral("玩家金币不够，退出游戏！")});
}

TEST_F(TableStateOnline, TheLocalShortageStopsEverythingAndOffersTheRightWayOut)
{
    SeatFour();
    // Byte 11 equal to the local seat picks the change-room text. The traced line names the local
    // player by account but top by nickname.
    Dispatch(TableState(3, 15 - 2 - 8, 2)); // the local seat (2) and the top (8); byte 11 has 2
    ASSERT_TRUE(Form().frmOtherExit.IsLoaded());
    EXPECT_EQ(Form().frmOtherExit->Label1->text(),
              QStringLiteral("您的金币不够，请更换房间或充值后继续游戏！"));
    EXPECT_TRUE(trace_.Contains(QStringLiteral("sysmsg\t0\t玩家对家，me金币不够，退出游戏！\n")));
    EXPECT_TRUE(SysLines(0).isEmpty()) << "the seats' clean-up clears the line again";
    EXPECT_TRUE(g_bOtherLeft);
    EXPECT_FALSE(g_bCanReconnect);
    EXPECT_FALSE(g_TimerOn[kSlotLogin]);
    EXPECT_FALSE(g_TimerOn[kSlotLinkWatch]);
    EXPECT_FALSE(Form().TimerBong->isActive());
    EXPECT_FALSE(Form().TimerKeepAlive->isActive());
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
    EXPECT_EQ(g_nPlayerCount, 1);
    for (std::size_t p = 1; p < 4; ++p)
        EXPECT_TRUE(Form().Nid[p]->text().isEmpty());

    // The subsidy text when byte 11 does not hold the local seat.
    Form().frmOtherExit.Unload();
    // Byte 11 = 8 is not the local seat, so the subsidy text is shown.
    Dispatch(TableState(3, 15 - 2, 8));
    EXPECT_EQ(Form().frmOtherExit->Label1->text(),
              QStringLiteral("您的金币不够，请领取低保或充值后继续游戏！"));
}

TEST_F(TableStateOnline, SpectatorsEndOnADepartureOrAShortage)
{
    // Mask 14 leaves out seat 1, and for a spectator that shortage must end the child process with
    // code 0.
    EXPECT_EXIT(
        {
            g_bSpectator = true;
            SeatFour();
            Dispatch(TableState(3, 14));
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(trace_.Contains(QStringLiteral("有用户退出，旁观结束！")));
}

} // namespace
