/*
 * Builds a stock-phrase chat block and the line shown for it, then queues the block.
 * ComposeStockPhrase reads no globals. It fills the instruction, seat, list and number bytes, and
 * chooses between a whisper and an open line from the chat box and the whisper prefix.
 * SendStockPhrase first checks list and number. It then gathers the chat box text, the whisper
 * state and the local player's nickname and seat bit, stores the composed text in g_sChatText, and
 * only after composing clears the chat box and the whisper prefix before sending.
 */
#include "game/play/stock_phrase_send.h"

#include "protocol/ring_buffers.h"
#include "protocol/send.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/whisper_state.h"
#include "table/main_form.h"

namespace {

constexpr int kPhraseListByte = 9;
constexpr int kPhraseNumberByte = 10;
constexpr int kTargetByte = 11;
constexpr int kListMarkByte = 13;
constexpr std::uint8_t kSecondListMark = 97;

} // namespace

StockPhraseLine ComposeStockPhrase(int list, int number, const QString &phrase,
                                   const QString &chatBox, const QString &whisperPrefix,
                                   std::uint8_t whisperSeat, const QString &nickname,
                                   std::uint8_t seatBit)
{
    StockPhraseLine line;
    InstructionBlock &b = line.block;
    b[kInstrByte] = InstrChat;
    b[kSeatByte] = seatBit;
    // Only the second list sets this mark byte; for list 1 the byte keeps its default.
    if (list == 2)
        b[kListMarkByte] = kSecondListMark;
    b[kPhraseListByte] = std::uint8_t(list);
    b[kPhraseNumberByte] = std::uint8_t(number);
    // A whisper needs a non-empty prefix that appears in the chat box; otherwise the line is said
    // openly to the table.
    if (!whisperPrefix.isEmpty() && chatBox.contains(whisperPrefix)) {
        line.text = phrase;
        b[kTargetByte] = whisperSeat;
        // With target seat 0 the text keeps the nickname and the prefix without its first
        // character in front of the phrase.
        if (whisperSeat == 0)
            line.text = nickname + whisperPrefix.mid(1) + phrase;
    } else {
        line.text = nickname + QStringLiteral("说道： ") + phrase;
    }
    return line;
}

void SendStockPhrase(int list, int number, const QString &phrase)
{
    // The phrase window offers lists 1 and 2 and numbers that fit the block's byte.
    if ((list != 1 && list != 2) || number < 1 || number > 255)
        return;
    MainForm *table = g_MainForm;
    // With no table or no chat box the text is empty, so ComposeStockPhrase takes the open-line
    // branch.
    const QString chatBox = table && table->Chat ? table->Chat->text() : QString();
    StockPhraseLine line =
        ComposeStockPhrase(list, number, phrase, chatBox, g_sWhisperPrefix, g_nWhisperSeat,
                           g_PlayerInfo[0].Nickname, g_Seats[0].SeatBit);
    g_sChatText = line.text;
    if (table && table->Chat)
        table->Chat->clear();
    // The prefix is cleared only after composing, since ComposeStockPhrase reads it.
    g_sWhisperPrefix.clear();
    SendInstruction(line.block);
}
