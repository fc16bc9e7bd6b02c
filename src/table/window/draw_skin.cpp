// The window frame around the table surface: painted from the skin picture into the window's
// background, so it stays when the window is covered and uncovered, and the title-bar controls
// placed on it.
#include "table/main_form.h"
#include "table/window/window_chrome.h"
#include "table/window/window_size.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace {

int Px(double twips)
{
    return int(std::lround(twips / kTwipsPerPixel));
}

} // namespace

ChromePlaces PlaceChromeControls(QSize window, QSize buttonSize)
{
    // All in twips of the window, as the design gives them, rounded to pixels once.
    const double w = window.width() * kTwipsPerPixel;
    const double bw = buttonSize.width() * kTwipsPerPixel;
    const double bh = buttonSize.height() * kTwipsPerPixel;
    ChromePlaces places;
    places.icon = QRect(Px(50), Px(50), Px(240), Px(240));
    const double closeLeft = w - bw - 70;
    const double minLeft = closeLeft - bw - 30;
    places.close = QRect(Px(closeLeft), Px(25), buttonSize.width(), buttonSize.height());
    places.minimise = QRect(Px(minLeft), Px(25), buttonSize.width(), buttonSize.height());
    places.dragStrip = QRect(Px(290), 0, std::max(0, Px(minLeft - 290)), Px(bh + 50));
    places.caption = QPoint(Px(300), Px(25));
    return places;
}

QPixmap PaintSkinFrame(const QPixmap &skin, QSize window, const QColor &fill)
{
    QPixmap frame(window);
    frame.fill(fill);
    if (skin.isNull())
        return frame;
    const int w = window.width();
    const int h = window.height();
    // Pieces of the skin: 8-pixel borders, a 20-pixel title band; the source columns 0..7,
    // 8..15 (stretched) and 38..45, the rows 0..19, 20..211 (stretched) and 212..219.
    constexpr int b = 8, t = 20, right = 38, bottom = 212, mid = 192;
    struct Piece
    {
        QRect to;
        QRect from;
    } const pieces[] = {
        {{0, 0, b, t}, {0, 0, b, t}},
        {{b, 0, w - 2 * b, t}, {b, 0, b, t}},
        {{w - b, 0, b, t}, {right, 0, b, t}},
        {{0, t, b, h - t - b}, {0, t, b, mid}},
        {{w - b, t, b, h - t - b}, {right, t, b, mid}},
        {{0, h - b, b, b}, {0, bottom, b, b}},
        {{b, h - b, w - 2 * b, b}, {b, bottom, b, b}},
        {{w - b, h - b, b, b}, {right, bottom, b, b}},
    };
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Piece &piece : pieces) {
        if (piece.to.width() > 0 && piece.to.height() > 0)
            painter.drawPixmap(piece.to, skin, piece.from);
    }
    return frame;
}

void MainForm::DrawSkin()
{
    // The frame is the window's background brush: Qt repaints it whenever the window is
    // uncovered. Sizes come from the window as it is now, after the start-up has fixed both
    // its width and its height.
    const QPixmap frame = PaintSkinFrame(Skin->pixmap(), size(), palette().color(QPalette::Window));
    QPalette background = palette();
    background.setBrush(QPalette::Window, QBrush(frame));
    setPalette(background);
    setAutoFillBackground(true);
    PlaceChrome();
}

void MainForm::PlaceChrome()
{
    const ChromePlaces places = PlaceChromeControls(size(), ImgClose[0]->size());
    if (!windowIcon().isNull()) {
        ImgIcon->setGeometry(places.icon);
        ImgIcon->setPixmap(windowIcon().pixmap(places.icon.size()));
    }
    ImgClose[0]->setGeometry(places.close);
    ImgClose[0]->setPixmap(ImgClose[1]->pixmap());
    ImgClose[0]->raise();
    ImgMin[0]->setGeometry(places.minimise);
    ImgMin[0]->setPixmap(ImgMin[1]->pixmap());
    ImgMin[0]->raise();
    LbMove->setGeometry(places.dragStrip);
    lcaption->move(places.caption);
    QPalette captionColours = lcaption->palette();
    captionColours.setColor(QPalette::WindowText, Qt::white);
    lcaption->setPalette(captionColours);
}
