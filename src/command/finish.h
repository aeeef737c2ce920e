// The last moments of a program that a fatal error or the break key stopped.
#pragma once

#include <chrono>

#include "base/program_end.h"
#include "command/simulator.h"

namespace veldan {

// What the screen shows after `end`: "*Break*" at the cursor for the break key and,
// when `interactive` (neither standard input nor standard output redirected) after a
// fatal error or a break, the "Hit any key to return to system" pause: the text, a
// wait of `pause`, keys typed ahead dropped, one key awaited, a line end.
void FinishProgram(Simulator& sim, const ProgramEnd& end, bool interactive,
                   std::chrono::milliseconds pause);

}  // namespace veldan
