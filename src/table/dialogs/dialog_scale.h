#pragma once
// The sizes and places inside a dialog that the table's design leaves to the window (its own
// size, its controls, its font). On the small table they are the design's times the table's
// scale factors, as the table's own controls are, so that the dialog covers no more of the table
// than it does on the design's table: the bottom bar and the player's panel stay in reach.
#include <QRect>

class QWidget;

// A design value of the dialog, scaled as a Left or Width (X) or a Top or Height (Y) of the table
// and rounded to the pixel.
int DialogX(int design);
int DialogY(int design);
QRect DialogRect(int left, int top, int width, int height);

// The dialog's font, which its controls take on, at its design size times the table's factor.
void ScaleDialogFont(QWidget *dialog);
