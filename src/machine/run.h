// A run of the machine with no screen and no keyboard: steps until it stops or a step
// limit is reached.
#pragma once

#include <cstdint>

#include "machine/step.h"

namespace veldan {

// Steps the machine (Step, with `host`) until a step stops it or `limit` steps have been
// taken, and adds the steps taken to `steps`: every call of Step counts, the one that
// stopped the machine included. Returns the stop, or Stop::kLimit when the limit ended
// the run first (at once for a limit of 0).
template <class Host>
Stop RunSteps(MachineState& m, Host& host, std::uint64_t limit, std::uint64_t& steps) {
  std::uint64_t taken = 0;
  Stop stop = Stop::kLimit;
  while (taken < limit) {
    ++taken;
    const Stop step = Step(m, host);
    if (step != Stop::kGoOn) {
      stop = step;
      break;
    }
  }
  steps += taken;
  return stop;
}

}  // namespace veldan
