// FatalError: the one way an unrecoverable failure is reported on the screen.
#pragma once

#include <string_view>

#include "base/fatal.h"
#include "screen/console.h"

namespace veldan {

// Writes a line end, FatalMessage(...) and a line end at the cursor, then ends the program
// by throwing ProgramEnd with Reason::kFatal, so that open files are closed on the way
// out; the program's entry then pauses and restores the terminal. Never returns.
[[noreturn]] void FatalError(Console& console, std::string_view message, FatalPlace place,
                             int box);

}  // namespace veldan
