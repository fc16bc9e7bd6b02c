#pragma once
// The local seat's card pictures as the play operation uses them: element i of cardImage0 shows
// the hand slot whose PicIndex is i, and the local player's played cards lie on the table in
// the same pictures; the played-card size is that of cardImage1(0).
#include <QSize>

class ImageControl;

inline constexpr int kLocalCardPictures = 17;

// Element index of cardImage0; null without a table window or for an index outside 0..16.
ImageControl *LocalCardPicture(int index);
// The size of a card played onto the table.
QSize PlayedCardSize();
// Draws face `code` into element index (ShowCard for position 0).
void ShowLocalCard(int index, int code);
// The face last drawn into element index, -1 when none.
int ShownLocalCard(int index);
