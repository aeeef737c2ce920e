// One whole run of the simulator on a console, the same on every platform: start-up, the
// command loop until the program ends, and what the screen shows at the end.
#pragma once

#include "base/program_end.h"
#include "command/simulator.h"

namespace veldan {

// Starts the simulator on sim's console and dispatches keys until the program ends
// (Exit, a fatal error, the break key, or whatever else the key source ends it for), then
// finishes it as FinishProgram does, `interactive` choosing the "Hit any key" pause, and
// presents the final screen. Returns how the program ended.
ProgramEnd RunSimulator(Simulator& sim, bool interactive);

}  // namespace veldan
