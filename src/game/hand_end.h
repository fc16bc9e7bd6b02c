#pragma once
// The end of a hand on the table, in one place: whatever of the hand is still open ends, however
// the hand ends. Every path that ends a hand or the table calls it: the result, a departure (21,
// and the players gone or short of coins reported by 16), the server's notice, every way out,
// and the table resets that end a hand (the deal, a claiming nobody took). Nothing is sent.
//
// What ends:
// - the local play turn: the play countdown with its clock, the play, hint and pass buttons, the
//   raised cards (back on the hand line), the reading chooser and the illegal-play notice; the
//   window takes input again;
// - the claiming: its countdown (with its clock) and the claim buttons, so no answer leaves for
//   the player after the hand;
// - the alarm, with a load of it still to come;
// - a last-trick view, which puts back the trick it found.
// The trick stays on show (a result shows the hands beside it); the table reset clears it where
// the caller runs one. A ready countdown keeps its clock.

enum class HandEnd {
    // The table goes on: a result, a departure (21), a notice, a reset.
    HandOnly,
    // The table ends with the hand (the other seats are emptied, or it is left): besides, the
    // deck and the local face-down pile of a deal cut short go, and a whisper ends.
    WithTable,
};

void EndOpenHand(HandEnd how);
