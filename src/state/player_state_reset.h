#pragma once
// The player-state reset: the first six card slots of every position show no picture, every card
// count is 0, the player information count starts again and no game is in progress. Two names
// for one reset; callers use the name they were written against.

void ResetPlayerState();
void ResetPlayerState2();
