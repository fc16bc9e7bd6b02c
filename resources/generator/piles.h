#pragma once
// Face-down cards: the piles of the other seats and the deck.
#include "bubbles.h"

#include <QImage>

namespace art {

// `count` face-down cards (1, 2, 12 or 17) for the seat at `side` (left, top or right), fanned
// along the edge of the table that the seat faces.
QImage FaceDownPile(Side side, int count);

// The deck the cards are dealt from (110 x 146).
QImage Deck();

} // namespace art
