#pragma once
// Which picture a button of the table window shows in its normal and in its hover look: entries
// of the picture id tables, or fixed ids. The pictures follow the screen size through the
// tables (InitPictureIds).

struct HoverPair
{
    int normal = 0; // picture ids, 0 = none
    int hover = 0;
};

// Bottom-bar button AnNiu(index), 0..8; the ready button AnNiu(2) shows its start pair before
// the first game (g_juNum < 1 and g_bFirstStart), else its continue pair.
HoverPair AnNiuPictures(int index);
// Play button Operation(index), 0..5.
HoverPair OperationPictures(int index);
// Claim button btnJiaofen(index), 0..1.
HoverPair JiaofenPictures(int index);
// The stock-phrase tabs imgword1 (1) and imgword2 (2).
HoverPair WordTabPictures(int tab);
