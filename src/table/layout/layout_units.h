#pragma once
// Placing controls on the table surface. Layout values are pixels on Pic1, formed as the
// layouts say (design constants times the scale factors, or a control's current value plus a
// constant) in single precision; a control holds whole pixels, so each value is rounded to the
// nearest pixel where it is handed to the control, and a value read back is what it holds.
#include "table/controls/scale.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <cmath>

namespace layout {

inline int Px(float value)
{
    return int(std::lround(value));
}

// Design values, scaled.
inline float X(float design)
{
    return design * g_sngScaleX;
}
inline float Y(float design)
{
    return design * g_sngScaleY;
}

inline bool SmallScreen()
{
    return g_sngScaleX < 1.0f;
}

inline void SetLeft(QWidget *w, float left)
{
    w->move(Px(left), w->y());
}
inline void SetTop(QWidget *w, float top)
{
    w->move(w->x(), Px(top));
}
inline void SetWidth(QWidget *w, float width)
{
    w->resize(Px(width), w->height());
}
inline void SetHeight(QWidget *w, float height)
{
    w->resize(w->width(), Px(height));
}

// A design place and size, each value scaled.
inline void PlaceDesign(QWidget *w, float left, float top)
{
    w->move(Px(X(left)), Px(Y(top)));
}
inline void SizeDesign(QWidget *w, float width, float height)
{
    w->resize(Px(X(width)), Px(Y(height)));
}

inline void SetFontSize(QWidget *w, double points)
{
    QFont font = w->font();
    font.setPointSizeF(points);
    w->setFont(font);
}

// The window's own font size, which its controls do not take on: in Qt a window's font passes
// to every child without a font of its own, so each child keeps the font it has now.
inline void SetWindowOwnFontSize(QWidget *window, double points)
{
    for (QObject *child : window->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && !w->testAttribute(Qt::WA_SetFont)) {
            QFont own = w->font();
            own.setPointSizeF(own.pointSizeF()); // marks the size as the child's own
            w->setFont(own);
        }
    }
    SetFontSize(window, points);
}

inline const QString kGifType = QStringLiteral("GIF");

} // namespace layout
