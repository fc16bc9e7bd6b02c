#pragma once
// Whether a card picture of the local hand (cardImage0) still shows a held card.

// True when one of the slots 0 .. g_Seats[0].CardCount - 1 has this PicIndex.
bool IsHandPicIndex(int picIndex);
