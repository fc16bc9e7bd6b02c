#pragma once
// Speech bubbles of the play (131 x 102) and the stock-phrase bubble windows.
#include <QImage>

namespace art {

enum class Side { Bottom = 0, Left = 1, Top = 2, Right = 3 }; // screen positions

enum class BubbleKind { Bomb, Alarm, Claim, Pass };

QImage PlayBubble(BubbleKind kind, Side side);

// The right seat's play bubble shows only this many columns from its left: the rest of the
// picture would lie beyond the table's right edge on a small screen.
inline constexpr double kRightSeatBubbleWidth = 68;

// The shaped window of a stock phrase for screen position `side`: the bubble on a key colour
// (the picture's top left pixel) that the window region leaves out.
QImage PhraseBubbleWindow(Side side);

inline constexpr unsigned kBubbleKey = 0xff00ff;

} // namespace art
