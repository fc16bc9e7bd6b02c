#pragma once
// The four suits as outlines (never font glyphs), each in the box (0, 0)-(100, 100).
#include <QColor>
#include <QPainterPath>
#include <QRectF>

namespace art {

enum class Suit { Diamonds = 0, Clubs = 1, Hearts = 2, Spades = 3 }; // the suit index order

QPainterPath SuitPath(Suit suit);

// The suit's outline mapped into `box` (kept square, centred), upside down when `flipped`.
QPainterPath SuitIn(Suit suit, const QRectF &box, bool flipped = false);

bool IsRed(Suit suit);
QColor SuitColour(Suit suit);

} // namespace art
