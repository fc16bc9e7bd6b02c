#pragma once
// The trace of what a handled block left for black-box runs to compare with the server's
// account: the local hand after a deal, the Vexar's bottom cards or a play report, and the
// multiplier and the bombs after a result. Held around a dispatch; nothing without the trace.
#include "protocol/instruction_block.h"

#include <cstdint>

class DispatchTrace
{
public:
    explicit DispatchTrace(const InstructionBlock &block);
    ~DispatchTrace();
    DispatchTrace(const DispatchTrace &) = delete;
    DispatchTrace &operator=(const DispatchTrace &) = delete;

private:
    std::uint8_t instruction_ = 0;
    int tag_ = 0;
};
