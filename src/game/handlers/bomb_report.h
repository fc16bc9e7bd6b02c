#pragma once
// A bomb reported by a play report (a triple of J..2, or four of a kind): its entry in the
// hand's bomb list, the table multiplier, the animation and the voice. The server reports the
// local seat's bombs too, so they count like any other.

class MainForm;

// Whether a play of that type is a bomb.
bool IsBomb(int type);

// Counts the bomb of type (8 or 9) whose first card has printed rank `rank`: the list entry
// cards * 256 + rank (the list keeps 17; a further bomb is traced, not listed), the multiplier
// doubled, or quadrupled for four of J, Q, K, A or 2, saturating at the largest 32-bit value,
// shown in lblBeishu; the animation placed and loaded, shown after 80 ms with the message loop
// running, then the voice. Returns false when the table was left during that wait: nothing
// after it ran.
bool ShowBomb(MainForm &form, int type, int rank);
