#pragma once
// The first layout builder: the players' panels, the bottom bar, the table text, the stock-phrase
// tabs and the location strip. Run once by the start-up, after the picture id tables are filled
// and before the command line is read.
void LayoutPlayerPanels();
