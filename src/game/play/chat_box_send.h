#pragma once
// Sending the chat box's line (instruction 19): to the table, or to the player the whisper
// prefix in front of it addresses.
#include "protocol/instruction_block.h"

#include <QString>

#include <cstdint>
#include <optional>

struct ChatBoxLine
{
    InstructionBlock block; // the chat block, its text not yet written
    QString text;           // what goes into g_sChatText
};

// The line for the chat box's text typed; nothing when the text is empty, blanks only, or only
// the whisper prefix with blanks around it. whisperPrefix is the prefix standing in the box (a
// whisper when the text holds it), whisperSeat its target's seat bit (0 when not known);
// nickname and seatBit are the local player's.
std::optional<ChatBoxLine> ComposeChatBoxLine(const QString &typed, const QString &whisperPrefix,
                                              std::uint8_t whisperSeat, const QString &nickname,
                                              std::uint8_t seatBit);

// Enter in the chat box, once the rate limit let it through: the box's line is queued and the
// box emptied; a box with nothing to say keeps its text.
void SendChatOnEnter();

// The send button AnNiu(0): the box is emptied at once and its line queued. No rate limit, and
// a spectator may send too.
void SendChatFromButton();
