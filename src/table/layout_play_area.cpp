#include "table/layout_play_area.h"

// The play area is laid out here.
void LayoutPlayArea() {}
