#pragma once
// Markers, badges and strips of the table.
#include <QImage>
#include <QString>

namespace art {

QImage ReadyBadge(int wealthTier); // 70 x 29, tiers 0..2
QImage VexarMarker(bool woman);    // 52 x 56
QImage MultiplierBadge();          // 80 x 40; the multiplier's digits go on its right half
QImage WealthBadge();              // 80 x 29; the wealth multiplier's digits go on its right
QImage FirstPlayerMarker();        // 70 x 29
QImage LocationStrip();            // 394 x 39, behind the table text and the phrase tabs
QImage IndicatorFrame();           // 73 x 130, around the indicator card
QImage WebPaneFrame();             // 82 x 80
QImage SeatChangeStrip();          // 185 x 35, behind the seat-change text

enum class SettingIcon { Music, Speaker, Bell, Table };
QImage SettingLabel(const QString &text, SettingIcon icon); // 100 x 36

} // namespace art
