#pragma once
// What the game does for the signals of the table window's chrome and its sound settings.
class MainForm;

// Connects the window's signals once: the background music switched on starts it afresh,
// looping at full volume; switched off, it stops.
void ConnectChromeWindowSignals(MainForm &form);
