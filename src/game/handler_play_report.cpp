// The handler of the play report (instruction number in instruction_handlers.h). It is built with
// the game's display; until then the block is taken from the ring and left unread.
#include "game/instruction_handlers.h"

void HandlePlayReport(InstructionBlock & /*msg*/) {}
