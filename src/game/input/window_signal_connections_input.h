#pragma once
// What the game does for the table window's input signals: the away key, the right click's
// play, the start button and the game information page.
class MainForm;

// Connects the window's input signals once.
void ConnectInputWindowSignals(MainForm &form);
