#pragma once
// Changing what a label shows only when it differs from what it shows now: the scheduler's
// 50 ms tick sets the countdown and button pictures again and again, and a set that changes
// nothing must not repaint (or, for a picture, decode the resource again).
#include <QColor>
#include <QString>

class QLabel;

void SetLabelText(QLabel *label, const QString &text);
// The colour of the label's text.
void SetLabelColour(QLabel *label, const QColor &colour);
// LoadGifResource(id, "GIF", label), unless the label still shows the picture id that this
// function last put there. Returns 1 when the label shows the picture.
int ShowGifPicture(int id, QLabel *label);
