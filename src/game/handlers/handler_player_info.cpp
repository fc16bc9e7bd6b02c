// The player information (instruction 20): seats the described player at its screen position
// and shows its panel; the fourth player opens the game start.
#include "game/handlers/seat_panels.h"
#include "game/instruction_handlers.h"
#include "game/seats/player_info.h"
#include "game/seats/wealth_multiple.h"
#include "protocol/instruction_block.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/player_state_reset.h"
#include "state/seats.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/display/wealth_label.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/score/hero_form.h"
#include "table/score/score_form.h"
#include "table/table_state.h"

#include <QLabel>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Announces the coming start; it replaces the first system strip only when the fourth arrival
// finds the table not yet reset (see the check near the end of HandlePlayerInfo).
const QString kPlayerGameStartsLine = QStringLiteral("游戏将在15秒内开始");

// Exactly one of the four low bits: 0, a combination such as 3, or any value above 8 is refused.
bool IsPlayerSeatBit(int b)
{
    return b == 1 || b == 2 || b == 4 || b == 8;
}

// An id that does not read as a whole number (empty, or letters) loads resource 0. For example,
// "12" loads picture 12 and "x" loads picture 0.
void LoadPlayerPicture(const QString &id, QLabel *target)
{
    bool ok = false;
    const int n = id.toInt(&ok);
    LoadGifResource(ok ? n : 0, QStringLiteral("GIF"), target);
}

// Only the three other seats' ready badges count; the local badge at index 0 is not consulted.
bool OtherPlayersReady(const MainForm &form)
{
    return !form.OK[1]->isHidden() && !form.OK[2]->isHidden() && !form.OK[3]->isHidden();
}

// The ready check and the fourth arrival both reset through here; g_bTableReset records it, so the
// fourth arrival does not reset a second time.
void ResetTableForComingGame()
{
    ResetTable();
    ResetPlayerState2();
    g_bTableReset = true;
}

} // namespace

void HandlePlayerInfo(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    // The seat bits index every per-seat table: a block without a single seat bit would seat
    // its player on another seat's panel.
    const int seatBit = msg[kPlayerSeatByte] & 15;
    const int ownBit = msg[kPlayerOwnSeatByte] & 15;
    // The own-seat byte is judged only while the local seat is still unknown; once it is set, a
    // bad own bit in later blocks passes.
    if (!IsPlayerSeatBit(seatBit) || (g_Seats[0].SeatBit == 0 && !IsPlayerSeatBit(ownBit))) {
        TraceIgnoredBlock(msg, QStringLiteral("player info without a seat bit"));
        return;
    }

    g_bOtherLeft = false;
    // Any arriving player ends the shuffle display, whether it is only armed or already showing.
    if (g_bShuffleArmed || !form->LblShuffle->isHidden() || form->TimerShuffle->isActive()) {
        form->TimerShuffle->stop();
        form->LblShuffle->hide();
        form->ImgShuffle->hide();
        g_bShuffleArmed = false;
        g_bShuffleShown = false;
    }
    form->WebBrowser2->hide();

    const QString account = SingleByteText(msg, 168, 183);
    ++g_nInfoCount;
    // The first accepted block names the local seat, and later blocks leave it as it is;
    // ScreenPosition below depends on it.
    if (g_Seats[0].SeatBit == 0)
        g_Seats[0].SeatBit = std::uint8_t(ownBit);
    const int p = ScreenPosition(seatBit);
    const auto i = std::size_t(p);
    if (p == 0)
        g_ButtonDown[2] = false;

    ++g_nPlayerCount;
    // BringTableToFront may drop the form, so g_MainForm is read again before any further use.
    if (g_nPlayerCount == 4) {
        BringTableToFront(*form);
        if (!(form = g_MainForm))
            return;
    }

    // A nonzero multiple is stored for this seat, and the label shows the smallest over the seats;
    // a zero hides the label and stores nothing.
    isWealthMutiple = ReadWealthMultiple(msg, kPlayerWealthMultipleByte);
    if (isWealthMutiple != 0) {
        g_WealthMultiple[i] = isWealthMutiple;
        ShowWealthLabel(*form, GetMinWealthMultiple());
    } else {
        HideWealthLabel(*form);
    }

    g_Seats[i].Name = account;
    // The local seat's bit came from the own-seat byte above; only other seats take the block's
    // seat bit.
    if (p != 0)
        g_Seats[i].SeatBit = std::uint8_t(seatBit);
    PlayerInfo &info = g_PlayerInfo[i];
    ReadPlayerInfo(info, msg);

    // The coin tier picks the ready badge here and, with the avatar code, the avatar below.
    const int tier = WealthTier(info.Coins);
    LoadPlayerPicture(g_ReadyRes[std::size_t(tier)], form->OK[i]);
    // The badge picture loads for every player but is shown only when the ready byte is 1; a badge
    // already shown is not hidden here.
    if (msg[kPlayerReadyByte] == 1) {
        form->OK[i]->show();
        form->OK[i]->raise();
    }
    if (OtherPlayersReady(*form))
        ResetTableForComingGame();

    const int n = AvatarIndex(info.AvatarCode, tier);
    const QString avatar = g_AvatarRes[std::size_t(n)];
    ScoreForm *score = form->Score.Load();
    HeroForm *hero = form->Hero.Load();
    score->Tou[i]->setProperty("Tag", QString::number(n));
    LoadPlayerPicture(avatar, form->Tou[i]);

    form->Nid[i]->setText(NameTagText(info));
    form->Cash[i]->setText(CoinText(info.Coins));
    form->Level[i]->setText(info.LevelTitle);
    form->Nid[i]->raise();
    form->Cash[i]->raise();
    form->Level[i]->raise();

    score->ID[i]->setText(info.Nickname);
    LoadPlayerPicture(avatar, score->Tou[i]);
    hero->ID[i]->setText(info.Nickname);
    LoadPlayerPicture(avatar, hero->Tou[i]);
    g_SeatProfile[i].Pic = QString::number(n);
    g_SeatProfile[i].Id = info.Nickname;

    // Skipped when the ready check above has already reset the table, so the start line is posted
    // at most once per reset.
    if (g_nPlayerCount == 4 && !g_bTableReset) {
        ResetTableForComingGame();
        form->ClearSysMsg(0);
        form->AddSysMsg(0, kPlayerGameStartsLine);
    }

    // The info count is pushed past 3 at once, so this runs a single time. Players whose Sex is 0
    // or 1 get voice code "27"; any other value keeps its code.
    if (g_nInfoCount == 3) {
        g_nInfoCount = 4;
        g_ButtonDown[5] = false;
        g_ButtonDown[6] = false;
        for (PlayerInfo &q : g_PlayerInfo) {
            if (q.Sex == 0 || q.Sex == 1)
                q.VoiceCode = QStringLiteral("27");
        }
    }
}
