#pragma once
// Operations that the countdowns, the instruction handlers, the table input and leaving the table
// call, each defined with its own part of the client: the card play (play_operations.cpp), the away
// key (away_mode.cpp), the player records (player_info.cpp), the result (game_result.cpp) and the
// stock-phrase tabs (phrase_tab_hover.cpp).

class MainForm;

// --- The play countdown acting for the local player ---

// Puts every raised card of the local hand back on the hand line.
void LowerRaisedHandCards();
// Raises the suggested lead in the local hand.
void SuggestLead();
// PlaySelectedCards' source: asked for by the player (the play button, a right click), or the
// play countdown playing the lead suggestion for an absent player. The automatic play never
// opens the reading chooser: it takes the first reading that may be played.
enum PlayRequest : int {
    PlayAskedByPlayer = 0,
    PlayByCountdown = 1,
};
// Plays the raised cards (PlayRequest).
void PlaySelectedCards(int source);
// Unloads the reading selection dialog when it is loaded.
void UnloadSelectDialog();
// The away key on the table surface (F1 without shift): away mode starts, the dialogs close and
// both windows are minimised.
void PressAwayKeyOnTable();

// --- Leaving the table ---

// Clears the player record of screen position p: texts, sex and the numbers.
void ClearPlayerOnLeave(int p);
// The session totals of the hall of fame go to 0 and an incomplete result is given up
// (game_result.cpp).
void ClearSessionOnLeave();
// The hover state of the two stock-phrase tabs.
void ClearPhraseTabHoverOnLeave();
