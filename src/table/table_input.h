#pragma once
// Names shared by the table input (table_input_*.cpp) and the game that answers its signals.

// Where the away key was pressed. From the chat box every dialog is only hidden; from the table
// surface (and the scheduler's automatic away mode) the player card, the sound settings, the
// exit confirmation and the play dialog are unloaded; from Pic2 the sound settings stay loaded.
enum class AwayKeySource : int {
    Chat = 0,
    Table = 1,
    Pic2 = 2,
};

// The bottom bar AnNiu(0..8).
enum BottomBarButton : int {
    kButtonSend = 0,
    kButtonChatHistory = 1,
    kButtonReady = 2,
    kButtonSettings = 3,
    kButtonHide = 4,
    kButtonScoreBoard = 5,
    kButtonHallOfFame = 6,
    kButtonGameInfo = 7,
    kButtonExit = 8,
};
