#pragma once
// The table window's events that act on the game, connected at start-up: the window itself never
// calls the game.

class MainForm;

// Connects the table window to the game: the socket's arrivals go to the receive ring, the
// restore minimises the lobby's window, the exit dialogs' choices run their actions. Once per
// window; a second call does nothing.
void ConnectTableWindow(MainForm &form);
