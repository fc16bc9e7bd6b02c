#pragma once
// Fonts for the table's numbers, which must show whole in labels of a fixed width.
#include <QFont>
#include <QString>

// Pixels `text` takes in `font`: its advance or its ink, whichever reaches further.
int TextWidth(const QFont &font, const QString &text);

// `font` at the largest point size from `points` down to `floorPoints`, in half-point steps,
// at which `text` takes at most `width` pixels; at `floorPoints` when none does.
QFont FittingFont(QFont font, double points, const QString &text, int width, double floorPoints);

// The countdown's digits on the turn clock: two digits in the 24-pixel label, in a face that
// the table's machines have (the one the pictures' captions are drawn with), made smaller
// still if the face in use is wider.
QFont CountdownFont(const QFont &base);
