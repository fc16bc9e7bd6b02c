#pragma once
// Picture buttons: amber pills with a centred caption, in normal, hover and disabled looks.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace art {

enum class Look { Normal, Hover, Disabled };

// A mark drawn left of the caption: a lamp for the sound switches, a swatch for the table colour.
enum class Mark { None, Off, On, Blue, Green };

struct ButtonStyle
{
    QSize size;
    QString caption;
    double pixelSize = 15;
    Mark mark = Mark::None;
};

QImage Button(const ButtonStyle &style, Look look);

// A stock-phrase tab: rounded on top only.
QImage Tab(QSize size, const QString &caption, Look look);

} // namespace art
