#include "game/play/chat_box_send.h"

#include "protocol/ring_buffers.h"
#include "protocol/send.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/whisper_state.h"
#include "table/main_form.h"

#include <QLatin1Char>

namespace {

constexpr int kChatTargetOut = 11;

// The text without the blanks at either end (tabs and the like are kept, as typed).
QString ChatTrimmed(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && s.at(last - 1) == QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}

// Queues the box's text as a chat line; false when there was nothing to say.
bool SendChatBoxText(MainForm *table, const QString &typed)
{
    std::optional<ChatBoxLine> line = ComposeChatBoxLine(
        typed, g_sWhisperPrefix, g_nWhisperSeat, g_PlayerInfo[0].Nickname, g_Seats[0].SeatBit);
    if (!line)
        return false;
    g_sChatText = line->text;
    g_sWhisperPrefix.clear();
    if (table && table->Chat)
        table->Chat->clear();
    SendInstruction(line->block);
    return true;
}

} // namespace

std::optional<ChatBoxLine> ComposeChatBoxLine(const QString &typed, const QString &whisperPrefix,
                                              std::uint8_t whisperSeat, const QString &nickname,
                                              std::uint8_t seatBit)
{
    if (typed.isEmpty() || ChatTrimmed(typed) == whisperPrefix)
        return std::nullopt;
    ChatBoxLine line;
    line.block[kInstrByte] = InstrChat;
    line.block[kSeatByte] = seatBit;
    const qsizetype at = whisperPrefix.isEmpty() ? -1 : typed.indexOf(whisperPrefix);
    if (at < 0) {
        line.text = nickname + QStringLiteral("说道： ") + typed;
        return line;
    }
    // The prefix is taken out where it stands, so text typed in front of it stays in the
    // whisper rather than cutting the whisper's own text.
    const QString body = QString(typed).remove(at, whisperPrefix.size());
    line.block[kChatTargetOut] = whisperSeat;
    line.text = whisperSeat == 0 ? nickname + whisperPrefix.mid(1) + body : body;
    return line;
}

void SendChatOnEnter()
{
    MainForm *table = g_MainForm;
    if (table && table->Chat)
        SendChatBoxText(table, table->Chat->text());
}

void SendChatFromButton()
{
    MainForm *table = g_MainForm;
    if (!table || !table->Chat)
        return;
    const QString typed = table->Chat->text();
    table->Chat->clear();
    SendChatBoxText(table, typed);
}
