#pragma once
// The painted frame of the table window on a screen larger than the 1024x768 design: a 20-pixel
// title band and 8-pixel borders cut from the 46 x 220 skin picture, and the places of the
// title-bar controls. The design gives them in twips (15 a pixel); the pixel values here are
// the twips values rounded, always from the window's final size.
#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

struct ChromePlaces
{
    QRect icon;      // the program icon
    QRect close;     // ImgClose(0)
    QRect minimise;  // ImgMin(0)
    QRect dragStrip; // LbMove
    QPoint caption;  // lcaption's top left
};

// The title-bar places for a window of size window, with close and minimise pictures of
// buttonSize: the close picture 70 twips inside the right edge, the minimise picture 30 twips
// left of it, both 25 twips below the top; the strip from 290 twips to the minimise picture.
ChromePlaces PlaceChromeControls(QSize window, QSize buttonSize);

// The frame of a window of size window cut from skin: corners copied, edges stretched. The
// middle, which the table surface covers, is filled with fill.
QPixmap PaintSkinFrame(const QPixmap &skin, QSize window, const QColor &fill);
