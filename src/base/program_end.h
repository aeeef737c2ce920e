// How the program ends from deep inside a command: the Exit command, a fatal error or
// the break key throw a ProgramEnd, which the program's entry catches to finish the
// job (pause, restore the terminal, exit status 0). Unwinding closes open files.
#pragma once

#include <string>
#include <utility>

namespace veldan {

struct ProgramEnd {
  // kHangUp: the terminal went away; kTerminated: SIGTERM or SIGQUIT.
  enum class Reason { kExit, kFatal, kBreak, kHangUp, kTerminated };
  Reason reason;
  // For kFatal: the message line as it stands on the screen, without line ends.
  std::string message;
};

// Kept out of line, as the rare path it is, wherever it is called.
[[noreturn, gnu::noinline, gnu::cold]] inline void EndProgram(ProgramEnd::Reason reason,
                                                              std::string message = {}) {
  throw ProgramEnd{reason, std::move(message)};
}

}  // namespace veldan
