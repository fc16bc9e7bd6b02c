#pragma once
// What the end of a hand or a seat takes from the table besides its cards: the claim buttons,
// and the whisper, which ends with the player it addresses.
#include <cstdint>

class MainForm;

// Hides and disables both claim buttons.
void PutClaimButtonsAway(MainForm &form);

// A whisper under way ends, its prefix with it; the text typed after the prefix stays in the
// chat box, so it goes to the whole table only when the player sends it as it now reads.
void EndWhisper(MainForm &form);

// The player of seat bit seatBit left: a whisper to him ends, its prefix with it, so a line
// still being typed goes to nobody who takes the seat.
void EndWhisperTo(MainForm &form, std::uint8_t seatBit);
