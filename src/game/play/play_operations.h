#pragma once
// The local player's actions in the playing phase: playing the raised cards (with the reading
// chooser and the illegal-play notice), passing, and the hint. PlaySelectedCards,
// LowerRaisedHandCards, SuggestLead and UnloadSelectDialog are declared in game_operations.h,
// where the countdowns find them.
#include "game/game_operations.h"

// The pass: takes the local player's cards of this trick off the table, sounds the pass, sends
// the pass while it is the player's turn and stops the turn. With the link down it does
// nothing, as a play does nothing then.
void PassTurn();

// The hint button's action, after it has lowered the raised cards: the lead suggestion when the
// player leads; else the next candidate that beats the play to beat, cycling; with none, a
// silent pass.
void ShowHint();

// The reading chooser's rows and its cancel.
void frmSelect_lbSelect_Click(int Index);
void frmSelect_lbCancel_Click();

// The link is up (logged in, the socket connected): only then are plays and passes made.
bool PlayLinkUp();

// True while a play, pass or hint runs, its waits with the message loop included: a click that
// arrives meanwhile does not start a second one.
bool PlayOperationRunning();
