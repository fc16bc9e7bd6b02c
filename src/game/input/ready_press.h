#pragma once
// The start (ready) button AnNiu(2): the player declares ready for the next game, or, after the
// table ended by a departure or a coin shortage, leaves it for the lobby.

// Nothing happens while the button is latched, and nothing while the link is down or the login
// has not been accepted (the player would show ready while the block is dropped); leaving an
// ended table needs neither.
void PressReadyButton();
