#pragma once
// The table window as the start-up leaves it for a screen of a given size (sized, both layouts
// built, the table text shown, the window shown and the table reset), without a command line or
// a connection; and the scenes the tests look at: a dealt hand, a face-up fan, the clock.
#include "platform/screen.h"
#include "rules/cards.h"
#include "table/main_form.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace table_test {

struct ScreenCase
{
    std::string name;
    int width = 0;
    int height = 0;
    QPoint surface; // where the table surface lies in the window
    float scale = 1.0f;
};
void PrintTo(const ScreenCase &c, std::ostream *os);

// The three screens a player may have: framed (larger than the design), the design's own size
// and a small screen.
std::vector<ScreenCase> PlayerScreens();

// Builds the window for the screen; g_MainForm points to it until it is destroyed. beforeLayouts
// sees the window as its design made it, sized for the screen, before the layouts run.
std::unique_ptr<MainForm> LaidOutTable(const ScreenCase &screen,
                                       const std::function<void(MainForm &)> &beforeLayouts = {});

// A card value: rank 3..16, suit bit 1 diamonds, 2 clubs, 4 hearts, 8 spades.
CardValue Card(int rank, int suitBit, bool wild = false, int cardId = 0);

// Deals the cards into the local hand and lays them out as the deal does, then sorts and shows
// the hand.
void DealLocalHand(MainForm &form, const std::vector<CardValue> &cards);

// Shows the cards as the face-up fan of screen position p.
void RevealHand(int p, const std::vector<CardValue> &cards);

// Puts the turn clock in front of screen position 0, as a play report does, with its seconds.
void PlaceClockAtLocalSeat(MainForm &form, int seconds);

// The window rendered as a player sees it.
QImage Render(MainForm &form);

// Where control is drawn in the window: it is shown in front of its siblings with a marker
// colour over its whole area, the window is rendered, and the marker's bounding box is found.
// An empty rectangle when nothing of it is drawn.
QRect RenderedRect(MainForm &form, QWidget *control);

// The folder the screenshots are kept in (in the build folder).
QString ScreenshotDir();

} // namespace table_test
