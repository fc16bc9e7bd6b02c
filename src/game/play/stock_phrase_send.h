#pragma once
// Saying a stock phrase: the phrase window's choice composed into a chat block (instruction 19)
// to the table, or to the player the chat box's whisper addresses, and queued.
#include "protocol/instruction_block.h"

#include <QString>

#include <cstdint>

struct StockPhraseLine
{
    InstructionBlock block; // the chat block, its text not yet written
    QString text;           // what goes into g_sChatText
};

// list 1 or 2, number the phrase's 1-based place; chatBox the chat box's text; nickname the
// local player's; seatBit the local seat's.
StockPhraseLine ComposeStockPhrase(int list, int number, const QString &phrase,
                                   const QString &chatBox, const QString &whisperPrefix,
                                   std::uint8_t whisperSeat, const QString &nickname,
                                   std::uint8_t seatBit);

// The game's answer to the phrase window's PhraseChosen: composes the line from the chat box,
// the whisper and the local player, puts it into g_sChatText, empties the chat box, ends the
// whisper and queues the block. Sent without the typed line's rate limit, also by a spectator.
void SendStockPhrase(int list, int number, const QString &phrase);
