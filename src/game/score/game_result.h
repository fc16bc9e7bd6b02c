#pragma once
// The game result: the server sends one result block per seat (instruction 9); the fourth
// completes the hand's result, which reveals the hands, fills the score board and the hall of
// fame, settles every seat's coins and labels, saves the game's board and starts the ready
// countdown.
#include "protocol/instruction_block.h"
#include "state/data.h"

#include <QString>

#include <array>
#include <cstdint>

// The result blocks of the current hand in arrival order (their count is ResultCount, in the
// state). A block that comes while the count is 4 starts a new collection.
inline std::array<InstructionBlock, 4> g_ResultBlocks{};
// The room base stake of the last completed result.
inline std::int32_t g_nStake = 0;
// The note of the last block whose seat won.
inline QString g_sResultNote;
// Each screen position's score summed over the games at this table.
inline std::array<double, 4> g_SessionTotal{};

// An incomplete collection is given up after this long without a further block, so that the
// departures held behind it are not held for ever. Only time with the link up counts: the
// missing blocks may still come after a reconnection.
inline constexpr std::uint32_t kResultStallMs = 5000;

// Keeps the block; the fourth shows the result.
void ShowGameResult(const InstructionBlock &msg);

// Drops an incomplete collection and ends the hold on departures it set: a deal, leaving the
// table and a stalled collection start again from the first block.
void RestartResultCollection();

// Called by the scheduler's tick: gives up a collection that has waited kResultStallMs for its
// next block (on the millisecond clock) while logged in.
void ExpireStalledResult();
// A collection has begun and not completed: ExpireStalledResult may yet give it up.
bool ResultCollectionPending();
