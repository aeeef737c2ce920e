// The place that an overflow's message line names ("at address SSSS:OOOO", base/fatal.h),
// the same wherever a program runs: the simulator ends with that line, and veldan-run
// writes the simulator's line. The core only tells which instruction overflowed and where
// it stands (OverflowAt, machine/step.h); what its message calls that place is worked out
// here, in the one folder above the core that the simulator and the runner share.
#pragma once

#include "base/fatal.h"
#include "machine/instruction_set.h"

namespace veldan {

// The place of an overflow in the instruction `instruction` (ADD #, SUB #, ADD, SUB, INC
// or DEC: the instructions that form a sum, a difference or an increment).
constexpr FatalPlace OverflowPlace(Opcode instruction) {
  switch (instruction) {
    case kAddImmediate: return FatalPlace::kAddImmediate;
    case kSubImmediate: return FatalPlace::kSubImmediate;
    case kAdd: return FatalPlace::kAdd;
    case kSub: return FatalPlace::kSubtract;
    case kInc: return FatalPlace::kIncrement;
    default: return FatalPlace::kDecrement;
  }
}

}  // namespace veldan
