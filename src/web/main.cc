// VELDAN as a web page: the simulator on the page's terminal, with the program files in
// the browser's storage, which the page mounts as the current directory. The command
// line is what the page makes of its address: "?" for ?help.
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

#include "base/program_end.h"
#include "command/help.h"
#include "command/session.h"
#include "web/page_files.h"
#include "web/page_terminal.h"

// The page's side (page_library.js).
extern "C" void veldan_page_ended(int how);

namespace veldan {

namespace {

// How the program ended, as the page is told.
enum class PageEnd { kHelp = 0, kExit = 1, kFatal = 2, kBreak = 3 };

PageEnd PageEndOf(const ProgramEnd& end) {
  switch (end.reason) {
    case ProgramEnd::Reason::kFatal:
      return PageEnd::kFatal;
    case ProgramEnd::Reason::kBreak:
      return PageEnd::kBreak;
    default:
      return PageEnd::kExit;
  }
}

PageEnd RunPage(int argc, const char* const* argv) {
  PageTerminal terminal;
  Simulator sim(terminal, terminal);
  if (IsHelpRequest(CommandLineText(argc, argv))) {
    for (std::string_view line : HelpText) sim.console.PrintLine(line);
    sim.console.Present();
    return PageEnd::kHelp;
  }
  // No "Hit any key to return to system": the page has no system to return to, and
  // offers to start again instead.
  return PageEndOf(RunSimulator(sim, false));
}

}  // namespace

}  // namespace veldan

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE int veldan_page_key(veldan::PageTerminal* terminal, const char* name, int ctrl,
                                         int alt, int meta) {
  return terminal->TakeKey(name, ctrl != 0, alt != 0, meta != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void veldan_page_break(veldan::PageTerminal* terminal) {
  terminal->TakeBreak();
}

EMSCRIPTEN_KEEPALIVE void veldan_page_store(veldan::PageTerminal* terminal, int n,
                                            const char* bytes, int size) {
  terminal->TakeStore(n, std::string(bytes, static_cast<std::size_t>(size)));
}

EMSCRIPTEN_KEEPALIVE int veldan_page_program_number(const char* name) {
  return veldan::ProgramFileNumber(name);
}

}  // extern "C"

int main(int argc, char** argv) {
  veldan_page_ended(static_cast<int>(veldan::RunPage(argc, argv)));
  return 0;
}
