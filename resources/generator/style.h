#pragma once
// The one visual style of the table: colours, the caption font and text drawn as outlines.
#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace art {

// Colours shared by every picture.
namespace colour {
inline const QColor kFelt{0x1f, 0x7a, 0x48};     // the green table
inline const QColor kFeltDark{0x0e, 0x4a, 0x2a}; // its edges
inline const QColor kBlueFelt{0x1f, 0x5c, 0x9a};
inline const QColor kBlueFeltDark{0x0f, 0x33, 0x5e};
inline const QColor kRed{0xd0, 0x1c, 0x2c};   // hearts and diamonds
inline const QColor kBlack{0x1a, 0x1a, 0x1e}; // clubs and spades
inline const QColor kCardWhite{0xff, 0xff, 0xff};
inline const QColor kCardEdge{0x8c, 0x90, 0x98};
inline const QColor kGold{0xf2, 0xc2, 0x4e};
inline const QColor kGoldDark{0xa8, 0x74, 0x16};
inline const QColor kWood{0x4a, 0x30, 0x1e};
inline const QColor kWoodDark{0x26, 0x18, 0x0e};
inline const QColor kInk{0x4a, 0x26, 0x08}; // captions on the amber buttons
inline const QColor kBackBlue{0x1d, 0x3f, 0x8a};
inline const QColor kBackBlueDark{0x12, 0x27, 0x5c};
} // namespace colour

// Loads the caption font from `fontFile` (a TrueType collection); false when it cannot be used.
bool LoadCaptionFont(const QString &fontFile, QString *error);
void UnloadCaptionFont(); // before the application object goes

// Outline of `text` at `pixelSize` in the caption font, its baseline at y = 0 starting at x = 0.
// Every character must be in the font: a missing glyph ends the program, since a fallback
// font would make the pictures depend on the machine.
QPainterPath TextPath(const QString &text, double pixelSize);

// `path` scaled down (never up) to fit `box` and centred on it by its ink.
QPainterPath FitInto(const QPainterPath &path, const QRectF &box);

// Caption `text` at `pixelSize`, shrunk to fit `box` if needed, centred on the box by its ink.
QPainterPath CaptionPath(const QString &text, const QRectF &box, double pixelSize);

// Fills `path`, thickened by `embolden` pixels (the font has a single weight).
void FillText(QPainter &p, const QPainterPath &path, const QBrush &brush, double embolden = 0.0);

// Vertical gradient from `top` to `bottom` across `rect`.
QBrush VerticalGradient(const QRectF &rect, const QColor &top, const QColor &bottom);

QColor Mix(const QColor &a, const QColor &b, double t); // t = 0 gives a, 1 gives b

} // namespace art
