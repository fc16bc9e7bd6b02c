#pragma once
// The pictures named by the trick tables (g_TrickNow, g_TrickPrev): a row's entries 0..count-1
// name elements of screen position p's card picture array. An entry outside 0..16, or a count
// outside 0..17, comes from a bad report and is skipped, never used.
#include <array>
#include <cstdint>

class MainForm;

using TrickRow = std::array<std::int16_t, 18>;

// Hides the pictures of the valid entries of row (of screen position p).
void HideTrickCards(MainForm &form, int p, const TrickRow &row);

// Position p's current play becomes its previous one: the previous play's pictures are hidden,
// the previous row takes the current count and, hiding each, the current row's valid entries.
void KeepAsPreviousPlay(MainForm &form, int p);
