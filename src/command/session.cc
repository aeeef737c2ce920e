#include "command/session.h"

#include <chrono>

#include "command/command_loop.h"
#include "command/finish.h"
#include "command/startup.h"

namespace veldan {

namespace {

// How long the "Hit any key" pause ignores keys, so that a key typed just before a
// failure does not dismiss its message unseen.
constexpr std::chrono::milliseconds kPauseBeforeEnd{500};

}  // namespace

ProgramEnd RunSimulator(Simulator& sim, bool interactive) {
  try {
    StartSimulator(sim);
    CommandLoop(sim);
  } catch (const ProgramEnd& end) {
    FinishProgram(sim, end, interactive, kPauseBeforeEnd);
    sim.console.Present();
    return end;
  }
}

}  // namespace veldan
