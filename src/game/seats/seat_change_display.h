#pragma once
// The random seat-change display: a picture, a label with moving dots and the second web pane
// with the operator's page for the seat change. Shown when the local player sends ready after a
// new-game report that announced a seat change (the ready countdown and the start button), ended
// by leaving the table.

// Shows ImgShuffle and LblShuffle in front, starts TimerShuffle at 300 ms, navigates
// WebBrowser2 to g_sAdPage and shows it in front; g_bShuffleArmed off, g_bShuffleShown on.
void StartSeatChangeDisplay();

// Hides the display, stops its timer and clears both flags.
void EndSeatChangeDisplay();
