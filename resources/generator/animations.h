#pragma once
// The four animations: turn clock and alarm light loop forever, the bombs play once.
#include "picture.h"

namespace art {

Picture TurnClock();  // 62 x 58; the middle stays clear for the countdown digits
Picture AlarmLight(); // 42 x 47
Picture Bomb();       // 100 x 100
Picture BigBomb();    // 500 x 461

} // namespace art
