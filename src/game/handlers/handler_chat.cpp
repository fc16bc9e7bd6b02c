// The chat line received (instruction 19): composed for whispers, the local nickname said as
// "你", filtered, shown in the history and the strip; a stock phrase also in the speaker's
// bubble with its voice.
#include "game/connection/scheduler_state.h"
#include "game/handlers/chat_message.h"
#include "game/instruction_handlers.h"
#include "platform/trace_events.h"
#include "protocol/instruction_block.h"
#include "protocol/timer_slots.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/display/speak_box.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"
#include "table/text/chat_filter.h"

#include <QListWidget>
#include <QString>

#include <cstddef>

namespace {

constexpr int kChatSenderByte = 6;
constexpr int kChatListByte = 9;
constexpr int kChatNumberByte = 10;
constexpr int kChatTargetByte = 11;
constexpr int kChatTextFirst = 16;
constexpr int kChatTextLast = 215;
constexpr int kStripChars = 45;
constexpr int kBlinkSteps = 8;

const QString kSaid = QStringLiteral("说道： ");
const QString kYou = QStringLiteral("你");

// Every occurrence of the local nickname becomes "你"; an empty nickname (no player
// information yet) matches nothing.
void SayYou(QString &line)
{
    const QString &own = g_PlayerInfo[0].Nickname;
    if (!own.isEmpty())
        line.replace(own, kYou, Qt::CaseSensitive);
}

// The receiver's own copy of a stock phrase and its bubble and voice.
void SayStockPhrase(MainForm &form, int p, int list, int number)
{
    const QString phrase = form.huifu->Phrase(list, number);
    if (phrase.isEmpty() || form.isMinimized())
        return;
    ShowSpeakBox(p);
    form.Chat->setFocus(Qt::OtherFocusReason);
    SayInSpeakBox(p, phrase);
    if (const SpeakBoxForm *box = FindSpeakBox(p); box && box->isVisible())
        platform::TraceBubble(p, phrase);
    if (g_bFunctionSound) {
        const PlayerInfo &speaker = g_PlayerInfo[std::size_t(p)];
        PlayEffect(ChatVoiceFile(g_sKestDir, g_VoiceSet[std::size_t(p)], speaker.Sex, list, number),
                   p);
    }
}

} // namespace

QString ChatVoiceFile(const QString &kestDir, int voiceSet, int sex, int list, int number)
{
    return kestDir + QStringLiteral("v%1").arg(voiceSet) + QStringLiteral("0%1").arg(sex) +
           QStringLiteral("0%1").arg(list) + (number == 10 ? QString() : QStringLiteral("0")) +
           QString::number(number) + QStringLiteral(".wav");
}

void ShowChatLine(MainForm &form, const QString &line)
{
    form.Talk->ShowInHistory(line);
    platform::TraceChat(line);

    const QString shown = line.left(kStripChars);
    QListWidget *first = form.Sysmsg[0];
    QListWidget *second = form.Sysmsg[1];
    if (second->count() == 0) {
        const int index = first->count() == 0 ? 0 : 1;
        form.ClearSysMsg(index);
        form.AddSysMsg(index, shown);
        return;
    }
    // The line in view of the lower strip moves up.
    const QString previous = second->item(second->count() - 1)->text();
    form.ClearSysMsg(0);
    form.AddSysMsg(0, previous);
    form.ClearSysMsg(1);
    form.AddSysMsg(1, shown);
}

void ShowChatMessage(InstructionBlock &msg)
{
    MainForm *form = g_MainForm;
    if (!form)
        return;
    QString line = GbkText(msg, kChatTextFirst, kChatTextLast);

    const int sender = msg[kChatSenderByte] & 0x0F;
    if (sender == 0) { // a text of the server itself
        ShowChatLine(*form, line);
        return;
    }
    const int p = ScreenPosition(sender);

    const int list = msg[kChatListByte];
    if (g_Seats[0].SeatBit != 0 && (list == 1 || list == 2))
        SayStockPhrase(*form, p, list, msg[kChatNumberByte]);

    if (const int target = msg[kChatTargetByte]; target != 0) {
        const int t = ScreenPosition(target);
        line = g_PlayerInfo[std::size_t(p)].Nickname + QStringLiteral("对") +
               g_PlayerInfo[std::size_t(t)].Nickname + kSaid + line;
        if (p == 0 || t == 0)
            SayYou(line);
    } else if (p == 0) {
        SayYou(line);
    }

    line = FilterChat(line);
    ShowChatLine(*form, line);

    if (p > 0) {
        g_nBlinkCount = kBlinkSteps;
        g_TimerOn[kSlotChatBlink] = true;
        g_TimerTicks[kSlotChatBlink] = 0;
    }
}
