#pragma once
// A play shown from a play report: the play sound, a bomb's bubble, list entry, animation and
// multiplier for every seat; for another seat also its cards fanned on the table, the play to
// beat, its play bubble and the warnings when it is down to one or two cards.
#include "protocol/instruction_block.h"

// msg is a play report that fits (play_report::Misfit) and carries a play. Returns false when
// the table was left during the bomb animation's wait: nothing after the wait ran.
bool ShowOtherPlay(const InstructionBlock &msg);
