#pragma once
// The table's wealth multiplier label lbwealth and its picture Imgwealth, shown and hidden
// together.
#include <cstdint>

class MainForm;

// The label's font size for a number: 12 from 100 on, else 16; 11 and 15 on the small layout.
double WealthLabelFontSize(std::int32_t number);

// lbwealth shows the number in its font size; both are shown.
void ShowWealthLabel(MainForm &form, std::int32_t number);
// Both are hidden.
void HideWealthLabel(MainForm &form);
// Puts lbwealth where a number of this size sits beside the picture.
void PlaceWealthLabel(MainForm &form, std::int32_t number);
