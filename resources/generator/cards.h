#pragma once
// Card faces and backs.
#include "suits.h"

#include <QImage>
#include <QRectF>
#include <QString>

namespace art {

enum class CardSize { Large, Small }; // 92 x 122 and 72 x 95

enum class Special { Joker, ColouredJoker, Wild };

// Rank 3..15 as the card values count them (11 J, 12 Q, 13 K, 14 A, 15 the 2).
QImage CardFace(CardSize size, Suit suit, int rank);
QImage SpecialFace(CardSize size, Special face);

// A card back of any size, upright.
QImage CardBack(int width, int height);

// Paints a card back into `rect` (upright, rounded) with the painter's current transform.
void PaintCardBack(class QPainter &p, const QRectF &rect);

} // namespace art
