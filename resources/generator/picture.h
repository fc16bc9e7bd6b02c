#pragma once
// A picture as drawn, before it is reduced to a palette and written as a GIF.
#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

namespace art {

// How the drawn alpha becomes the GIF's one transparent index.
enum class Edge {
    Opaque, // no transparency: composited over the matte colour
    Hard,   // alpha below one half is transparent, the rest keeps its own colour
    Matte,  // nearly clear is transparent, the rest is blended over the matte (the table)
};

struct Frame
{
    QImage image;    // ARGB32 premultiplied, the picture's size
    int delayCs = 0; // hundredths of a second
};

struct Picture
{
    int id = 0;
    QString role;
    std::vector<Frame> frames;
    int loopCount = -1; // as the GIF writer takes it: -1 none, 0 forever, n plays
    Edge edge = Edge::Opaque;
    QColor matte{0x1f, 0x7a, 0x48};
    QColor transparentColour{0, 0, 0}; // the colour table entry of the transparent index

    int Width() const { return frames.empty() ? 0 : frames.front().image.width(); }
    int Height() const { return frames.empty() ? 0 : frames.front().image.height(); }
};

// A blank canvas of the given size, fully transparent.
QImage Canvas(int width, int height);

} // namespace art
