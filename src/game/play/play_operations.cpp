/*
 * Carries out the local player's plays, passes and hints on the hand shown at the table. The cards
 * whose pictures are raised above g_nHandTop form the selection. PlaySelectedCards analyses the
 * selection and picks a reading from g_PlayInfo, either directly or through the chooser dialog.
 * CommitReading then sends the play block, moves the cards to the table and closes the gaps in
 * g_Seats[0].Cards. The g_running flag, set by RunningScope, keeps a play, pass, hint or chooser
 * choice from starting while another one runs, including during CommitReading's message-pumping
 * wait.
 */
#include "game/play/play_operations.h"

#include "platform/socket.h"
#include "platform/socket_port.h"
#include "platform/waits.h"
#include "protocol/instruction_block.h"
#include "protocol/send.h"
#include "protocol/timer_slots.h"
#include "rules/card_fields.h"
#include "rules/cards.h"
#include "rules/hand_selection.h"
#include "rules/hint_search.h"
#include "rules/lead_suggestion.h"
#include "rules/play_beating.h"
#include "rules/play_recognition.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "state/turn_plays.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/dialogs/select_form.h"
#include "table/display/local_card_pictures.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace {

// A play holds at most the Vexar's whole hand.
constexpr int kMaxPlayCards = 17;

// Set only through RunningScope; PlayOperationRunning reports it so that input handlers can refuse
// a second operation.
bool g_running = false;
// The number of cards the chooser's readings were made for.
int g_chooserCards = 0;

// Sets g_running when constructed and clears it when destroyed, so every return path clears it;
// copying is deleted so that one scope owns the flag.
class RunningScope
{
public:
    RunningScope() { g_running = true; }
    ~RunningScope() { g_running = false; }
    RunningScope(const RunningScope &) = delete;
    RunningScope &operator=(const RunningScope &) = delete;
};

// A position on the table, to the nearest pixel as everywhere else.
int Pixel(double value)
{
    // lround rounds halves away from zero: 12.5 gives 13 and -12.5 gives -13.
    return int(std::lround(value));
}

int HandCount()
{
    // A CardCount outside 0 to the array's size is clamped, so it cannot index past the card
    // array; -1 gives 0.
    return std::clamp(g_Seats[0].CardCount, 0, int(g_Seats[0].Cards.size()));
}

ImageControl *SlotPicture(int slot)
{
    // slot must be below the card array's size; the picture may be null, and callers skip it then.
    return LocalCardPicture(g_Seats[0].Cards[std::size_t(slot)].PicIndex);
}

std::vector<CardValue> HandValues()
{
    std::vector<CardValue> values;
    for (int i = 0; i < HandCount(); ++i)
        values.push_back(g_Seats[0].Cards[std::size_t(i)].Value);
    return values;
}

// A card counts as raised when the top of its picture is above g_nHandTop; bit i of the result is
// hand slot i.
RaisedSlots RaisedHandSlots()
{
    RaisedSlots raised;
    for (int i = 0; i < HandCount(); ++i) {
        const ImageControl *picture = SlotPicture(i);
        if (picture && picture->y() < g_nHandTop)
            raised.set(std::size_t(i));
    }
    return raised;
}

// Lifts each chosen slot's picture a fifth of its height above g_nHandTop, so a 100-pixel card
// goes to g_nHandTop - 20; slots without a picture are skipped.
void RaiseSlots(const RaisedSlots &toRaise)
{
    for (int i = 0; i < HandCount(); ++i) {
        ImageControl *picture = SlotPicture(i);
        if (picture && toRaise.test(std::size_t(i)))
            picture->move(picture->x(), g_nHandTop - picture->height() / 5);
    }
}

void ShowNotice(MainForm &form)
{
    form.ChuPai->show();
}

void HideNotice(MainForm &form)
{
    if (QWidget *notice = form.ChuPai.IfLoaded())
        notice->hide();
}

// The play countdown, its label and clock, and the play, hint and pass buttons stop.
void StopTurn(MainForm &form)
{
    g_bCanPlay = false;
    g_TimerOn[kSlotPlayCountdown] = false;
    form.Number->hide();
    form.ucTimeFrame->hide();
    // Only the first three Operation buttons (play, hint, pass) stop; the last-trick button is
    // left as it is.
    for (int k = 0; k < 3; ++k) {
        form.Operation[std::size_t(k)]->hide();
        form.Operation[std::size_t(k)]->setEnabled(false);
    }
}

void LoadNormalButtonPictures(MainForm &form)
{
    for (int k = 0; k < 3; ++k) {
        form.Operation[std::size_t(k)]->setEnabled(false);
        // Button k gets picture 3*k of g_OpRes, that is pictures 0, 3 and 6, and stays disabled.
        LoadGifResource(PictureId(g_OpRes, 3 * k), QStringLiteral("GIF"),
                        form.Operation[std::size_t(k)]);
    }
}

InstructionBlock PassBlock()
{
    InstructionBlock pass;
    pass[kInstrByte] = InstrPlay;
    pass[kSeatByte] = g_Seats[0].SeatBit;
    // Byte 15 is 1 for a pass and 2 for a play, as CommitReading writes it.
    pass[15] = 1;
    return pass;
}

bool Accepted(const PlayReading &reading, int n)
{
    // With no play to beat, any reading is accepted.
    if (g_vLastType == PlayNone)
        return true;
    // The reading's n card ranks start at kReadingCards.
    const std::span<const std::int32_t> ranks =
        std::span(reading).subspan(std::size_t(kReadingCards), std::size_t(n));
    const int lastCount = std::clamp(g_nLastCount, 0, int(g_LastCards.size()));
    return BeatsLastPlay(ranks, n, reading[kReadingType], g_LastCards, lastCount, g_vLastType);
}

// Fans the local hand around its origin.
void FanHand()
{
    const double sx = g_sngScaleX;
    const SeatRecord &seat = g_Seats[0];
    for (int i = 0; i < HandCount(); ++i) {
        ImageControl *picture = SlotPicture(i);
        if (!picture)
            continue;
        // The hand is centred on OriginX. It starts (0.11*count + 0.39)*90*sx to the left, and
        // each card steps 0.22 of a card's width. For example, 10 cards at sx 1 start 134.1 px
        // left of OriginX, and 71-pixel cards step 15.62 px.
        const double left =
            seat.OriginX - (0.11 * HandCount() + 0.39) * 90 * sx + i * 0.22 * picture->width();
        picture->move(Pixel(left), picture->y());
        picture->show();
    }
}

// Full also runs the last-card alarm and the end-of-hand wait after the play; FromChooser skips
// both.
enum class CommitEnd { Full, FromChooser };

// Sends reading r of the selection and moves its cards from the hand to the table. The cards
// are taken as the reading plays them: a natural card of each position's rank while one is
// left, else the next wild card.
void CommitReading(MainForm &form, const PlayReading &reading, const HandSelection &selection,
                   CommitEnd end)
{
    const int n = selection.n;
    const int w = selection.wilds;
    // Without the link the play cannot reach the server: nothing changes, the player may try
    // again once the link is back.
    if (!PlayLinkUp() || n < 1 || n > kMaxReadingCards)
        return;

    // Byte 16 holds the wild count, 17 the card count and 18 the reading's type; the card ids
    // follow from byte 20.
    InstructionBlock block;
    block[kInstrByte] = InstrPlay;
    block[kSeatByte] = g_Seats[0].SeatBit;
    block[15] = 2;
    block[16] = std::uint8_t(w);
    block[17] = std::uint8_t(n);
    block[18] = std::uint8_t(reading[kReadingType]);

    std::array<bool, kHandSlots> taken{};
    std::array<int, kHandSlots> played{}; // selection index of each position
    // Picks from index n - w on are taken without checking that they are wild, so this relies on
    // the selection's w wild cards standing at its end.
    int nextWild = n - w;
    // For example, with n = 3, w = 1, cards 5, 5, wild and reading ranks 5, 5, 6: positions 0 and
    // 1 take the natural fives, and position 2 finds no natural 6, so it takes index 2, the wild
    // card.
    for (int i = 0; i < n; ++i) {
        const int q = reading[std::size_t(kReadingCards + i)];
        int pick = -1;
        for (int j = 0; j < n && pick < 0; ++j) {
            const CardValue v = selection.cards[std::size_t(j)];
            if (!taken[std::size_t(j)] && !IsWildCard(v) && CardRank(v) == q)
                pick = j;
        }
        if (pick < 0 && nextWild < n)
            pick = nextWild++;
        if (pick < 0)
            return; // a reading that does not fit its cards is never sent
        taken[std::size_t(pick)] = true;
        played[std::size_t(i)] = pick;
        block[std::size_t(20 + i)] = std::uint8_t(CardId(selection.cards[std::size_t(pick)]));
    }
    // Only the ranks the wild cards stand for; the fields after them are stale.
    for (int k = 0; k < w && k < kMaxReadingWilds; ++k)
        block[std::size_t(37 + k)] = std::uint8_t(reading[std::size_t(kReadingWilds + k)]);

    // The turn controls stop before the turn check, so a commit off turn still hides them; only on
    // the local turn is anything sent or moved.
    StopTurn(form);
    if (!g_bMyTurn)
        return;
    SendInstruction(block);

    const double sx = g_sngScaleX;
    const SeatRecord &seat = g_Seats[0];
    for (int i = 0; i < n; ++i) {
        const int slot = selection.handSlots[std::size_t(played[std::size_t(i)])];
        const int pic = seat.Cards[std::size_t(slot)].PicIndex;
        ImageControl *picture = LocalCardPicture(pic);
        if (!picture)
            continue;
        picture->hide();
        picture->resize(PlayedCardSize());
        const double left =
            seat.OriginX - (0.11 * n + 0.39) * 90 * sx + i * 0.22 * picture->width();
        picture->move(Pixel(left), seat.OriginY);
        picture->show();
        ShowLocalCard(pic, CardPicCode(seat.Cards[std::size_t(slot)].Value));
        picture->raise();
        // g_TrickNow[0] records each played card's picture index, and entry 17 holds the count;
        // PassTurn hides these pictures at the next pass.
        g_TrickNow[0][std::size_t(i)] = std::int16_t(pic);
    }
    g_TrickNow[0][17] = std::int16_t(n);

    // Exactly the played slots leave the hand, whatever else is raised.
    std::vector<int> playedSlots;
    for (int i = 0; i < n; ++i)
        playedSlots.push_back(selection.handSlots[std::size_t(played[std::size_t(i)])]);
    // Removing from the highest slot down keeps the lower slots' indices valid. With slots 2 and 5
    // of 8, removing 5 shifts 6 and 7 down, then removing 2 shifts 3 to 6 down.
    std::sort(playedSlots.begin(), playedSlots.end(), std::greater<>());
    SeatRecord &hand = g_Seats[0];
    for (const int slot : playedSlots) {
        std::move(hand.Cards.begin() + slot + 1, hand.Cards.begin() + HandCount(),
                  hand.Cards.begin() + slot);
        --hand.CardCount;
    }
    FanHand();

    if (end == CommitEnd::Full) {
        // When g_nVexarPos is 0 and one card is left, the alarm is placed at (250, 550) scaled,
        // and its timer starts.
        if (g_nVexarPos == 0 && HandCount() == 1) {
            form.ucAlarm->move(Pixel(250 * g_sngScaleX), Pixel(550 * g_sngScaleY));
            g_bAlarmGif = true;
            form.trmForUc->start();
        }
        // The result and the score board arrive in this wait, and the start button they offer
        // takes its press in it.
        if (HandCount() == 0)
            WaitMsWithMessages(2000);
    }
    // The notice is hidden on g_MainForm as it stands after the wait, during which other events
    // have run.
    if (MainForm *table = g_MainForm)
        HideNotice(*table);
}

} // namespace

bool PlayOperationRunning()
{
    return g_running;
}

bool PlayLinkUp()
{
    const MainForm *form = g_MainForm;
    // The link counts as up only with an accepted login and a connected socket.
    return g_bLoggedIn && form && form->Winsock1 &&
           form->Winsock1->State() == platform::sckConnected;
}

void LowerRaisedHandCards()
{
    for (int i = 0; i < HandCount(); ++i) {
        ImageControl *picture = SlotPicture(i);
        if (picture && picture->y() < g_nHandTop)
            picture->move(picture->x(), g_nHandTop);
    }
}

void SuggestLead()
{
    const std::vector<CardValue> hand = HandValues();
    RaiseSlots(SuggestLead(std::span<const CardValue>(hand)));
}

void PlaySelectedCards(int source)
{
    MainForm *form = g_MainForm;
    if (!form || g_running)
        return;
    const std::vector<CardValue> hand = HandValues();
    const HandSelection selection = CollectSelection(hand, RaisedHandSlots());
    const int n = selection.n;
    // An empty selection does nothing, unless g_nPlaySource is 1 and the pass button is showing;
    // then it passes.
    if (n == 0) {
        if (g_nPlaySource == 1 && form->Operation[2]->isVisible())
            PassTurn();
        return;
    }
    // The scope starts only after the empty case, because PassTurn returns at once while g_running
    // is set.
    RunningScope running;
    // More than 17 cards, or a selection for which AnalysePlay returns 0, shows the illegal-play
    // notice.
    if (n > kMaxPlayCards || AnalysePlay(g_vLastType, n, selection.Cards()) == 0) {
        ShowNotice(*form);
        return;
    }
    const int readings = std::clamp(g_nPlayInfoCount, 0, int(g_PlayInfo.size()));
    // A single reading is tried alone. A countdown play with several readings commits the first
    // one that beats the last play, and shows the notice when none does.
    if (readings == 1 || (readings > 1 && source == PlayByCountdown)) {
        for (int r = 0; r < readings; ++r) {
            if (Accepted(g_PlayInfo[std::size_t(r)], n)) {
                CommitReading(*form, g_PlayInfo[std::size_t(r)], selection, CommitEnd::Full);
                return;
            }
            if (source != PlayByCountdown)
                break;
        }
        ShowNotice(*form);
        return;
    }
    // With no readings at all, nothing happens; two or more readings on the player's own play open
    // the chooser.
    if (readings < 2)
        return;
    g_chooserCards = n;
    SelectForm *chooser = form->frmSelect.Load();
    chooser->ShowReadings(n);
    // The table window stays disabled until the chooser is unloaded by a choice, a cancel or
    // UnloadSelectDialog.
    form->setEnabled(false);
    chooser->show();
    chooser->raise();
}

void UnloadSelectDialog()
{
    if (MainForm *form = g_MainForm) {
        if (form->frmSelect.IsLoaded()) {
            form->frmSelect.Unload();
            form->setEnabled(true);
        }
    }
}

void frmSelect_lbCancel_Click()
{
    if (MainForm *form = g_MainForm) {
        if (!form->isEnabled())
            form->setEnabled(true);
        form->frmSelect.Unload();
    }
}

void frmSelect_lbSelect_Click(int Index)
{
    MainForm *form = g_MainForm;
    if (!form || g_running)
        return;
    RunningScope running;
    form->setEnabled(true);
    form->raise();
    form->activateWindow();
    form->frmSelect.Unload();
    // The index can reach no further than the chooser's rows.
    const int readings = std::clamp(g_nPlayInfoCount, 0, SelectForm::kRows);
    const std::vector<CardValue> hand = HandValues();
    const HandSelection selection = CollectSelection(hand, RaisedHandSlots());
    // The selection is collected afresh. When its count differs from the one the chooser was shown
    // for, or the index is out of range, the choice is dropped with the table already re-enabled.
    if (Index < 0 || Index >= readings || selection.n != g_chooserCards ||
        selection.n > kMaxPlayCards)
        return;
    const PlayReading &reading = g_PlayInfo[std::size_t(Index)];
    if (!Accepted(reading, selection.n)) {
        ShowNotice(*form);
        return;
    }
    CommitReading(*form, reading, selection, CommitEnd::FromChooser);
}

void PassTurn()
{
    MainForm *form = g_MainForm;
    // Without the link the pass cannot reach the server: the turn stays as it is, and the
    // player may pass once the link is back.
    if (!form || g_running || !PlayLinkUp())
        return;
    RunningScope running;
    // Only the pictures of the local seat's last play are hidden, at most 17 of them.
    const int onTable = std::clamp<int>(g_TrickNow[0][17], 0, 17);
    for (int k = 0; k < onTable; ++k) {
        if (ImageControl *picture = LocalCardPicture(g_TrickNow[0][std::size_t(k)]))
            picture->hide();
    }
    if (g_bSystemSound) {
        PlayWave(g_sKestDir + QStringLiteral("sys080.wav"), false);
        SetWaveVolume(3000);
    }
    InstructionBlock pass = PassBlock();
    // Off the local turn nothing is sent, but the countdown and buttons are still put away.
    if (g_bMyTurn)
        SendInstruction(pass);
    g_TimerOn[kSlotPlayCountdown] = false;
    form->Number->hide();
    form->ucTimeFrame->hide();
    g_bCanPlay = false;
    for (int k = 0; k < 3; ++k)
        form->Operation[std::size_t(k)]->hide();
    LowerRaisedHandCards();
    LoadNormalButtonPictures(*form);
}

void ShowHint()
{
    MainForm *form = g_MainForm;
    if (!form || g_running)
        return;
    RunningScope running;
    if (g_vLastType == PlayNone) {
        SuggestLead();
        return;
    }
    const std::vector<CardValue> hand = HandValues();
    // The beating plays are searched once while g_bHintDone is clear; later presses step through
    // the saved list.
    if (!g_bHintDone) {
        const int lastCount = std::clamp(g_nLastCount, 0, int(g_LastCards.size()));
        const HintList list = FindBeatingPlays(
            g_vLastType, g_nLastCount, std::span(g_LastCards).first(std::size_t(lastCount)), hand);
        g_nHintCount = std::min(list.count, int(list.rows.size()));
        for (int c = 0; c < g_nHintCount; ++c)
            g_HintList[std::size_t(c)] = list.rows[std::size_t(c)];
        g_nHintNext = 0;
        g_bHintDone = true;
    }
    if (g_nHintCount > 0) {
        if (g_nHintNext >= 0 && g_nHintNext < g_nHintCount) {
            if (const auto toRaise =
                    HintSlots(g_HintList[std::size_t(g_nHintNext)], g_nLastCount, hand))
                RaiseSlots(*toRaise);
        }
        // The index wraps, so with 3 hints the presses show hints 0, 1, 2, 0 and so on.
        g_nHintNext = (g_nHintNext + 1) % g_nHintCount;
        return;
    }
    // Nothing beats the play: the hint passes for the player, silently, leaving his earlier
    // cards on the table. Without the link the turn stays, as for the pass button.
    if (!PlayLinkUp())
        return;
    // This is the same teardown as PassTurn, except that the trick pictures stay, the raised cards
    // are not lowered and no sound plays.
    g_TimerOn[kSlotPlayCountdown] = false;
    form->Number->hide();
    form->ucTimeFrame->hide();
    g_bCanPlay = false;
    for (int k = 0; k < 3; ++k)
        form->Operation[std::size_t(k)]->hide();
    LoadNormalButtonPictures(*form);
    InstructionBlock pass = PassBlock();
    if (g_bMyTurn)
        SendInstruction(pass);
    HideNotice(*form);
}
