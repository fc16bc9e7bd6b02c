#pragma once
// The silence watchdog's bound: passes of the receive slot during a hand without a whole block
// after which the link counts as dead. It is the design's 5000 passes (about 500 s) unless a
// black-box test shortens it with MORVASK_SILENCE_PASSES=<n>, which counts only while the trace
// is on (MORVASK_TRACE) and only as a whole number of 10 to 5000; anything else keeps 5000.

inline constexpr int kSilencePassesLeast = 10;

// Reads the test hook; the start-up calls it once.
void ReadSilenceBound();

// The most passes without a block the watchdog lets by: the next one clears the table.
int SilencePassesMax();
