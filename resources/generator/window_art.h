#pragma once
// The pictures of the table window itself: the table surface, its bars and the window frame.
#include "buttons.h"

#include <QColor>
#include <QImage>
#include <QSize>

namespace art {

enum class Felt { Green, Blue };

QImage TableSurface(Felt felt, QSize size); // the whole surface, 1024 x 768 or 800 x 600
QImage TopBar();                            // 1024 x 96, behind the three other players
QImage BottomBar();                         // 1024 x 117, behind the local player and the buttons
QImage Skin();                              // 46 x 220, cut into the window frame
QImage ProgramIcon();                       // 32 x 32
QImage CloseButton(Look look);              // 16 x 16; Disabled stands for pressed
QImage MinimiseButton(Look look);

// The colour of the title band, over which the close and minimise pictures sit.
QColor TitleBandColour();
QColor BarColour();

} // namespace art
