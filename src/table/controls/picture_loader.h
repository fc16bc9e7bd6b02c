#pragma once
// Loading a built-in picture into a control. The pictures are Qt resources
// ":/pictures/<id>.gif" generated at build time; each load decodes the resource afresh from
// memory, and nothing is cached beyond the control's own pixmap.
#include <QString>

class QLabel;

// Puts the first frame of built-in picture id of type resType (always "GIF") into target.
// Returns 1 when the picture was loaded, 0 when there is no such picture, it does not decode,
// or target is null; target then keeps what it showed. A load is traced as kind "picture"
// (target's object name, id).
int LoadGifResource(int id, const QString &resType, QLabel *target);
