// veldan-run: runs or grades VELDAN program files without a screen.
#pragma once

#include <cstdio>

namespace veldan {

// Runs veldan-run with the given command line, reading INP numbers from `in` (unless
// --input gives them), writing outputs and reports to `out` and messages and the trace
// to `err`. Returns the exit status.
int RunRunner(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace veldan
