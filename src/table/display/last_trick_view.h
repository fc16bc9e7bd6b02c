#pragma once
// The last-trick view: for a while each seat's previous play stands where its current trick
// lies. The view notes what it changed, so its end puts back exactly the table it found: cards
// that had left the table (a pass, a trick's end, the player's own turn) stay hidden.
class MainForm;

// Hides the current trick's cards that show, shows the previous plays and starts Timerformer.
void ShowLastTrickView(MainForm &form);

// Ends a view still on show: the previous plays it showed go, the cards it hid come back, the
// timer stops and the view may be shown again. Before the table changes under it, and at the
// timer's tick. Only cards still in their seat's current trick come back, so after the table
// reset nothing does.
void EndLastTrickView(MainForm &form);
