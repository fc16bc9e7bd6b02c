#pragma once
// The ready countdown between games: timer slot 7 counts it down once a second and sends ready
// when it reaches 0 (the scheduler).

// Arms slot 7 with its count at 0 and shows the clock with `seconds` in black (1 in away mode).
void StartReadyCountdown(int seconds);
