#include "table/layout_player_panels.h"

// The players' panels and the bottom bar are laid out here.
void LayoutPlayerPanels() {}
