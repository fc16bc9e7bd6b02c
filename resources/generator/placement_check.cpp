/*
 * Checks that the pictures shown at the table's right edge stay on the table surface at each
 * screen size. RightSeatPlacements lists each picture id with the control that shows it and its
 * design place. CheckPlacements looks up each id among the quantised pictures and finds the box
 * around its pixels that are visible in any frame. It moves that box to the place, rounded at each
 * screen's scale, and reports one line for each screen where the box leaves the surface.
 */
#include "placement_check.h"

#include <QLatin1String>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace art {
namespace {

struct Screen
{
    const char *name;
    QSize surface; // the table surface the window holds
    double scale;
};

// A screen larger than the design frames the 1024 x 768 surface; a smaller one gets the small
// table, every design place times 800 / 1024.
constexpr Screen kScreens[] = {{"1280x1024", QSize(1024, 768), 1.0},
                               {"1024x768", QSize(1024, 768), 1.0},
                               {"800x600", QSize(800, 600), 800.0 / 1024.0}};

// Union of every pixel whose index differs from the transparent index in any frame, or an empty
// QRect when none does. With transparentIndex -1 every pixel counts, since an index is 0..255.
QRect VisiblePart(const IndexedPicture &picture)
{
    QRect box;
    for (const std::vector<std::uint8_t> &frame : picture.frames) {
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (frame[std::size_t(y * picture.width + x)] != picture.transparentIndex)
                    box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace

std::vector<EdgePlacement> RightSeatPlacements()
{
    const QString bubble = QStringLiteral("Speak(3)");
    const QString pile = QStringLiteral("shanImage(2)");
    std::vector<EdgePlacement> v = {{228, bubble, 936, 280, true},
                                    {229, bubble, 936, 280, true},
                                    {236, bubble, 936, 280, true},
                                    {238, bubble, 936, 280, true},
                                    {262, pile, 870, 272, true},
                                    {265, pile, 870, 272, true},
                                    {271, pile, 870, 272, true},
                                    {274, pile, 870, 272, true},
                                    {411, QStringLiteral("first(3)"), 900, 280, true}};
    // Three ready badges, ids 280, 281 and 282, share one place.
    for (int tier = 0; tier < 3; ++tier)
        v.push_back({280 + tier, QStringLiteral("OK(3)"), 900, 280, true});
    return v;
}

std::vector<QString> CheckPlacements(const std::vector<EdgePlacement> &placements,
                                     const std::map<int, const IndexedPicture *> &pictures)
{
    std::vector<QString> faults;
    for (const EdgePlacement &place : placements) {
        const auto found = pictures.find(place.id);
        if (found == pictures.end()) {
            faults.push_back(
                QStringLiteral("picture %1 (%2) is not drawn").arg(place.id).arg(place.where));
            continue;
        }
        const QRect visible = VisiblePart(*found->second);
        // A picture with nothing visible cannot run off the table, so it is skipped for every
        // screen.
        if (visible.isEmpty())
            continue;
        for (const Screen &screen : kScreens) {
            // Example: on the 800x600 screen a scaled left of 936 becomes 936 * 800 / 1024 =
            // 731.25, which rounds to 731.
            const double s = place.scaled ? screen.scale : 1.0;
            // The table rounds a place to the nearest pixel.
            const QPoint at(int(std::lround(place.left * s)), int(std::lround(place.top * s)));
            const QRect shown = visible.translated(at);
            // contains needs the whole shown box inside the surface, so a single visible pixel
            // past any edge gives a fault.
            if (!QRect(QPoint(0, 0), screen.surface).contains(shown))
                faults.push_back(
                    QStringLiteral("picture %1 in %2 at %3: shows x %4..%5, y %6..%7 on a %8 x %9 "
                                   "table")
                        .arg(place.id)
                        .arg(place.where, QLatin1String(screen.name))
                        .arg(shown.left())
                        .arg(shown.right())
                        .arg(shown.top())
                        .arg(shown.bottom())
                        .arg(screen.surface.width())
                        .arg(screen.surface.height()));
        }
    }
    return faults;
}

} // namespace art
