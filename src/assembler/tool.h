// The command line of veldan-asm: a source file into a program file, or a program file
// into a listing on standard output.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace veldan {

// Exit statuses of veldan-asm.
inline constexpr int kToolDone = 0;
inline constexpr int kToolFailed = 1;      // errors in the source or the program file, or
                                           // a file that could not be read or written
inline constexpr int kToolBadCommand = 2;  // a command line that is not understood

// Runs veldan-asm with the given command line, writing the listing, --help and
// --version to `out` and every message to `err`; returns the exit status.
int RunAssemblerTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The program file a source assembles to when no -o names one: the source's path with
// the extension of its last part ("." and what follows, unless the dot begins the name)
// replaced by ".OBJ", or ".OBJ" added when it has none. "lab/add.vas" gives "lab/add.OBJ".
std::string DefaultProgramPath(std::string_view source);

}  // namespace veldan
