#pragma once
// The pictures the table shows at its right edge, where it shows them, and the check that
// what each of them shows lies on the table surface at every screen size a player may have.
#include "quantiser.h"

#include <QString>

#include <map>
#include <vector>

namespace art {

struct EdgePlacement
{
    int id;
    QString where;    // the control that shows it
    double left, top; // its place on the 1024 x 768 design table
    bool scaled;      // the place is multiplied by the screen's scale (else kept as it is)
};

// Every picture that appears at the right seat: its play bubbles, its face-down piles, its
// ready badges and the first-player marker.
std::vector<EdgePlacement> RightSeatPlacements();

// One line per picture and screen whose visible pixels (those not transparent in any frame)
// run past the table surface; empty when all of them lie on it.
std::vector<QString> CheckPlacements(const std::vector<EdgePlacement> &placements,
                                     const std::map<int, const IndexedPicture *> &pictures);

} // namespace art
