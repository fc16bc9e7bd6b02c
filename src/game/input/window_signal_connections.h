#pragma once
// The game's answers to the table window's signals: the player's decisions on the play and
// claim buttons, and a card the table could not show.
class MainForm;

// Connects the window's signals to the game; called once by the start-up.
void ConnectWindowSignals(MainForm &form);

// A click on play, hint, pass or last trick (index 0, 1, 2, 4 of the play buttons).
void Operation_Click(int index);
// A click on a claim button: 0 takes the Vexar role, 1 gives up.
void btnJiaofen_Click(int index);
