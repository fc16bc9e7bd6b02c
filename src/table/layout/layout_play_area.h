#pragma once
// The second layout builder: the play buttons, the card pictures, the claim buttons, the chat
// and message lists, the indicator card and the animations. Run once by the start-up, after the
// window is shown and its captions are set.
void LayoutPlayArea();
