#pragma once
// The connection's side of a way out: whatever was still running for the table (a
// reconnection, a SOCKS5 handshake, a countdown, the seat-change display) ends, so that nothing
// reaches the server or the player after the table is left, and the next table starts with an
// identity of its own.

// Called by the table clean-up and the leave block: ends the reconnection and the handshake,
// turns the login block back into start-up's (forgetting the table's tag and thread number),
// stops the claim countdown and hides the clock, and ends the seat-change display.
void EndConnectionOnLeave();
