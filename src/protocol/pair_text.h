#pragma once
// The two-bytes-per-character text of the place, level title and name tag fields.
#include "protocol/instruction_block.h"

#include <QString>

// Reads bytes first..last two at a time: a pair whose first byte is 0 ends the text; any other
// pair is one double-byte character of code page 936, first byte high (a pair that is no GBK
// character reads as '?'). A pair that would reach past last, or past the block, is not read.
QString PairText(const InstructionBlock &block, int first, int last);
