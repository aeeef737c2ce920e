#include "command/command_loop.h"

#include "base/program_end.h"

namespace veldan {

void CommandLoop(Simulator& sim) {
  for (;;) {
    if (sim.PendingKey.empty()) sim.PendingKey = sim.console.WaitKey();
    char c = sim.PendingKey[0];
    sim.PendingKey.clear();
    if (c == 'e' || c == 'E' || c == 'q' || c == 'Q' || c == kEscCode) {
      sim.console.ClearScreen();
      EndProgram(ProgramEnd::Reason::kExit);
    }
  }
}

}  // namespace veldan
