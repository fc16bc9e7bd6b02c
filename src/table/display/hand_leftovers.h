#pragma once
// What a hand leaves on the table besides its cards: the alarm light and the last-trick view go
// with every reset; a way off the table takes as well the claim buttons, the deck and the local
// face-down pile of a deal cut short, and the whisper, which ends with the player it addresses.
#include <cstdint>

class MainForm;

// Hides and disables both claim buttons.
void PutClaimButtonsAway(MainForm &form);

// The table reset's part.
void ClearHandLeftovers(MainForm &form);

// A way off the table (g_MainForm, when it still exists).
void ClearHandLeftoversOnLeave();

// The player of seat bit seatBit left: a whisper to him ends, its prefix with it, so a line
// still being typed goes to nobody who takes the seat.
void EndWhisperTo(MainForm &form, std::uint8_t seatBit);
