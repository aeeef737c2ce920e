#include "terminal/entry.h"

#include <unistd.h>

#include <clocale>
#include <exception>
#include <iostream>
#include <string>

#include "base/program_end.h"
#include "command/help.h"
#include "command/session.h"
#include "terminal/curses_terminal.h"

namespace veldan {

namespace {

int RunOnTerminal() {
  std::string error;
  std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open(error);
  if (terminal == nullptr) {
    std::cerr << "veldan: " << error << '\n';
    return 1;
  }
  Simulator sim(*terminal, *terminal);
  try {
    ProgramEnd end = RunSimulator(sim, isatty(STDIN_FILENO) && isatty(STDOUT_FILENO));
    terminal->Close();
    if (end.reason == ProgramEnd::Reason::kFatal) std::cerr << end.message << '\n';
  } catch (const std::exception& error) {
    // Not expected to happen; the terminal must come back all the same.
    terminal->Close();
    std::cerr << "veldan: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int RunVeldan(int argc, const char* const* argv) {
  // The terminal's character set comes from the locale: UTF-8 line drawing or not.
  std::setlocale(LC_ALL, "");
  if (IsHelpRequest(CommandLineText(argc, argv))) {
    if (isatty(STDOUT_FILENO)) ClearStandardOutput();
    WriteHelp(std::cout);
    return 0;
  }
  return RunOnTerminal();
}

}  // namespace veldan
