/*
 * Collects the four seat result blocks of a hand and applies them once the fourth arrives.
 * ShowGameResult stores each block in g_ResultBlocks under ResultCount and restarts the stall
 * clock. At four it calls CompleteResult, which builds the board with BuildScoreBoard, fills the
 * lists, settles each seat, shows and saves the board and starts the ready countdown.
 * ExpireStalledResult is called from the tick and adds waiting time only while logged in.
 * RestartResultCollection drops a partial collection and releases g_bHoldLeave.
 */
#include "game/score/game_result.h"

#include "game/game_operations.h"
#include "game/score/result_lines.h"
#include "game/seats/ready_countdown.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "protocol/receive.h"
#include "protocol/timer_slots.h"
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/dialogs/dialog_support.h"
#include "table/display/hand_display.h"
#include "table/main_form.h"
#include "table/score/score_form.h"
#include "table/score/score_record.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"
#include "table/table_state.h"
#include "table/text/chat_text.h"

#include <QListWidget>
#include <QStringList>

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kResultSoundVolume = 3000;
const QString kResultContinueLine = QStringLiteral("请点击【继续】按钮继续游戏！");
const QString kResultStartsSoonLine = QStringLiteral("游戏将在15秒内开始");

// How long the collection has waited for its next block with the link up, and when that was
// last counted: a reconnection, however slow, takes nothing from the wait.
std::uint32_t g_nResultWaitMs = 0;
// Both are reset on each stored block and on each expiry check, so every check adds only the
// interval since the previous one.
std::uint32_t g_nResultCountedAtMs = 0;

void FillBoardList(QListWidget *list, const QStringList &lines)
{
    list->clear();
    list->addItems(lines);
}

// A card the table has no face for is not revealed: it would close the table.
void RevealResultCards(const InstructionBlock &row, int p)
{
    SeatRecord &seat = g_Seats[std::size_t(p)];
    const int n = ResultCardCount(row);
    // Accepted cards are packed to the front. For example, five cards with the third refused store
    // four values at 0..3 and set CardCount 4.
    int shown = 0;
    for (int i = 0; i < n; ++i) {
        const CardValue v = ReadLE32(row, kResultFirstCardByte + 4 * i);
        if (IsRefusedCardCode(CardPicCode(v))) {
            platform::Trace("dropped", {QStringLiteral("result card"), QString::number(v)});
            continue;
        }
        seat.Cards[std::size_t(shown++)].Value = v;
    }
    seat.CardCount = shown;
    // With no card accepted nothing is sorted or shown, and the hand is left with count 0.
    if (shown > 0)
        SortAndShowHand(p, shown);
}

void SettleResultSeat(MainForm &form, const InstructionBlock &row)
{
    const int p = ResultPosition(row);
    const auto i = std::size_t(p);
    const bool won = ResultWon(row);
    const double f = ResultFinal(row);

    form.Hero->Grade[i]->addItem(GradeText(won, f));
    // A win adds the final score to the session total and a loss subtracts it.
    g_SessionTotal[i] += won ? f : -f;
    form.Hero->sunScore[i]->setText(AmountText(g_SessionTotal[i]));

    PlayerInfo &info = g_PlayerInfo[i];
    if (won) {
        ++info.Wins;
        info.Coins += f;
    } else {
        ++info.Losses;
        // Coins never go below zero: 30 coins with a 50-coin loss leave 0.
        info.Coins = std::max(0.0, info.Coins - f);
    }
    const QString level = LevelText(row[kResultLevelByte]);
    // The level label is replaced only for a level byte of 1..40; any other value keeps the old
    // caption.
    if (!level.isEmpty()) {
        form.Level[i]->setText(level);
        form.Level[i]->raise();
    }
    form.Cash[i]->setText(MoneyLabelText(info.Coins, row[kResultUnitByte]));
}

void ShowResultBoard(MainForm &form)
{
    // While the table is minimized the board is neither filled with avatars nor shown.
    if (form.isMinimized())
        return;
    ScoreForm *score = form.Score.Load();
    for (std::size_t p = 0; p < 4; ++p) {
        score->ID[p]->setText(g_SeatProfile[p].Id);
        bool ok = false;
        const int n = g_SeatProfile[p].Pic.toInt(&ok);
        // An avatar is loaded only when the profile's picture text parses to an index inside
        // g_AvatarRes.
        if (ok && n >= 0 && n < int(g_AvatarRes.size()))
            LoadGifResource(g_AvatarRes[std::size_t(n)].toInt(), QStringLiteral("GIF"),
                            score->Tou[p]);
    }
    // In hidden-auto mode the board is filled but never shown.
    if (g_bHiddenAuto)
        return;
    CenterOverTable(score);
    score->show();
    score->raise();
}

void CompleteResult(MainForm &form)
{
    for (ImageControl *pile : form.shanImage)
        pile->hide();
    for (ImageControl *marker : form.first)
        marker->hide();

    ScoreBoardInput in;
    // The Cash captions are read here, before SettleResultSeat rewrites them below, so the board
    // shows the money before the result.
    for (std::size_t p = 0; p < 4; ++p)
        in.initialCash[p] = form.Cash[p]->text();
    in.vexarPos = g_nVexarPos;
    in.bombs = g_Bombs;
    in.wealthMultiple = isWealthMutiple;
    in.wealthText = g_sWealthText;
    in.note = g_sResultNote;
    g_nStake = ReadStake(g_ResultBlocks[3]);

    for (const InstructionBlock &row : g_ResultBlocks) {
        const int p = ResultPosition(row);
        // Position 0 is skipped, so the local hand is not rewritten from the result block.
        if (p != 0)
            RevealResultCards(row, p);
    }
    const ScoreBoardLists lists = BuildScoreBoard(g_ResultBlocks, in);
    ScoreForm *score = form.Score.Load();
    for (std::size_t j = 0; j < lists.size(); ++j)
        FillBoardList(score->State[j], lists[j]);
    for (const InstructionBlock &row : g_ResultBlocks)
        SettleResultSeat(form, row);

    // The game number goes up before the save, which receives it narrowed to 16 bits.
    ++g_juNum;
    form.Hero->Num->addItem(PadRight(QString::number(g_juNum), 12));

    ShowResultBoard(form);
    SaveScoreRecord(std::int16_t(g_juNum));

    form.ClearSysMsg(0);
    form.AddSysMsg(0, kResultContinueLine);
    g_ButtonDown[2] = false;
    g_bInGame = false;
    g_bTableReset = false;
    form.ClearSysMsg(1);
    form.AddSysMsg(1, kResultStartsSoonLine);
    g_bHoldLeave = false;

    // A spectator gets no ready countdown and no trmForUc start.
    if (!g_bSpectator) {
        g_bAlarmGif = false;
        StartReadyCountdown(15);
        form.trmForUc->start();
    }
    if (g_bSystemSound) {
        PlayWave(g_sKestDir + QStringLiteral("sys150.wav"), false);
        SetWaveVolume(kResultSoundVolume);
    }
}

} // namespace

void ShowGameResult(const InstructionBlock &msg)
{
    // Only a winning seat's block replaces the note; a losing block leaves the previous one.
    if (ResultWon(msg))
        g_sResultNote = ResultNote(msg);
    // A count of 4 is a completed collection, so this block starts a new one at slot 0.
    if (ResultCount >= 4)
        ResultCount = 0;
    g_ResultBlocks[std::size_t(ResultCount++)] = msg;
    g_nResultWaitMs = 0;
    g_nResultCountedAtMs = platform::TickCountMs();
    if (ResultCount < 4)
        return;
    // Without the main form the fourth block is kept but nothing is shown; the hold on departures
    // ends either way.
    if (MainForm *form = g_MainForm)
        CompleteResult(*form);
    g_bHoldLeave = false;
}

void RestartResultCollection()
{
    // Only a collection of one to three blocks is traced and releases the hold; restarting at 0 or
    // 4 just resets the count.
    if (ResultCount > 0 && ResultCount < 4) {
        platform::Trace("dropped",
                        {QStringLiteral("incomplete result"), QString::number(ResultCount)});
        g_bHoldLeave = false;
    }
    ResultCount = 0;
}

bool ResultCollectionPending()
{
    return ResultCount > 0 && ResultCount < 4;
}

void ExpireStalledResult()
{
    if (!ResultCollectionPending())
        return;
    const std::uint32_t now = platform::TickCountMs();
    // Time with the link down is skipped. With blocks stopping at t, a check at t+3000 adds 3000,
    // ten seconds offline add nothing, and 2000 more online reach 5000 and restart. The unsigned
    // subtraction stays correct when the tick count wraps.
    if (g_bLoggedIn)
        g_nResultWaitMs += now - g_nResultCountedAtMs;
    g_nResultCountedAtMs = now;
    if (g_nResultWaitMs >= kResultStallMs)
        RestartResultCollection();
}

void ClearSessionOnLeave()
{
    // Leaving the table clears every session total and any partial collection.
    g_SessionTotal.fill(0);
    RestartResultCollection();
}
