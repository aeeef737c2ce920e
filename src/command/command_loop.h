// The command loop: one key at a time, dispatched as a command.
#pragma once

#include "base/simulator.h"

namespace veldan {

// Dispatches keys until the program ends (by throwing ProgramEnd); never returns.
[[noreturn]] void CommandLoop(Simulator& sim);

}  // namespace veldan
