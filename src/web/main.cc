// VELDAN as a web page: the simulator on the page's terminal, with the program files in
// the program's current directory, which the page keeps in step with the browser's
// storage. The command line is what the page makes of its address: "?" for ?help. When
// the program ends, its last screen and its boxes stay until the page starts it again.
// Every number a program reads and writes is noted for the page's transcript, afresh at
// each Run.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/program_end.h"
#include "command/command_loop.h"
#include "command/finish.h"
#include "command/help.h"
#include "command/machine_view.h"
#include "command/startup.h"
#include "files/program_disk.h"
#include "web/page_files.h"
#include "web/page_terminal.h"

// The page's side (page_library.js).
extern "C" {
// Where the boxes of the simulator now starting are, for the page's recovery copy.
void veldan_page_boxes(const std::int16_t* memory);
// A command that runs the machine (Run, Continue, One step) has stopped: `how` is a
// PageStop, with PC and AC as they now stand.
void veldan_page_stopped(int how, int pc, int ac);
// The program has ended (a PageEnd); suspends it until the page starts it again.
void veldan_page_ended(int how);
}

namespace veldan {

namespace {

static_assert(sizeof(Word) == sizeof(std::int16_t));

// How the program ended, as the page is told.
enum class PageEnd { kHelp = 0, kExit = 1, kFatal = 2, kBreak = 3 };

// How a command that runs the machine stopped, as the page is told.
enum class PageStop { kStep = 0, kKey = 1, kHalt = 2, kMachine = 3 };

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

// The command that a key runs, when it is Run, Continue or One step; '\0' otherwise.
char RunCommand(const Key& key) {
  if (key.size() != 1) return '\0';
  const char c = static_cast<char>(key[0] & ~0x20);  // a to z as capitals
  return c == 'R' || c == 'C' || c == 'O' ? c : '\0';
}

void TellStop(Simulator& sim, char command) {
  sim.console.Present();  // the page shows what the run did before it hears of the stop
  const MachineState& m = sim.machine;
  PageStop how = PageStop::kMachine;
  if (!sim.PendingKey.empty()) {
    how = PageStop::kKey;
  } else if (command == 'O') {
    how = PageStop::kStep;
  } else if (m.Memory[static_cast<std::size_t>(m.PC)] == 0) {
    how = PageStop::kHalt;  // a run stops on a halt with PC at the HLT
  }
  veldan_page_stopped(static_cast<int>(how), m.PC, m.AC);
}

// The simulator as RunSimulator runs it, with the page's own loop of commands: between
// two commands the page may load boxes, and it hears when a run stops.
PageEnd RunCommands(Simulator& sim, PageTerminal& terminal) {
  terminal.OnLoadBoxes([&sim](const ProgramWords& words) {
    // As Load stores them: box by box, as they are, each shown at once.
    for (int k = 0; k < kBoxCount; ++k) StoreBox(sim, k, words[static_cast<std::size_t>(k)]);
  });
  try {
    StartSimulator(sim);
    for (;;) {
      if (sim.PendingKey.empty()) {
        terminal.AwaitCommand();
        sim.PendingKey = sim.console.WaitKey();
      }
      const char command = RunCommand(sim.PendingKey);
      if (command == 'R') terminal.io_log().Clear();
      DispatchKey(sim);
      if (command != '\0') TellStop(sim, command);
    }
  } catch (const ProgramEnd& end) {
    // No "Hit any key to return to system": the page has no system to return to, and
    // offers to start again instead.
    FinishProgram(sim, end, false, {});
    sim.console.Present();
    return PageEndOf(end);
  }
}

void RunPage(bool help) {
  PageTerminal terminal;
  Simulator sim(terminal, terminal);
  sim.Io = &terminal.io_log();
  veldan_page_boxes(sim.machine.Memory.data());
  PageEnd end = PageEnd::kHelp;
  if (help) {
    for (std::string_view line : HelpText) sim.console.PrintLine(line);
    sim.console.Present();
  } else {
    end = RunCommands(sim, terminal);
  }
  veldan_page_ended(static_cast<int>(end));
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

// The numbers the program read and wrote since the last Run (IoLog): the series they
// belong to, how many there were, and the i-th of them as 2 * value + 1 for an output,
// 2 * value for an input (i from total - 1000 on). Counts are doubles, exact to 2^53.
EMSCRIPTEN_KEEPALIVE double veldan_page_io_series(veldan::PageTerminal* terminal) {
  return static_cast<double>(terminal->io_log().series());
}

EMSCRIPTEN_KEEPALIVE double veldan_page_io_total(veldan::PageTerminal* terminal) {
  return static_cast<double>(terminal->io_log().total());
}

EMSCRIPTEN_KEEPALIVE int veldan_page_io_at(veldan::PageTerminal* terminal, double i) {
  const veldan::IoLog::Entry& entry = terminal->io_log().at(static_cast<std::uint64_t>(i));
  return 2 * entry.value + (entry.output ? 1 : 0);
}

EMSCRIPTEN_KEEPALIVE void veldan_page_io_clear(veldan::PageTerminal* terminal) {
  terminal->io_log().Clear();
}

// Asks for the 100 `words` to be put into the boxes between two commands.
EMSCRIPTEN_KEEPALIVE void veldan_page_load_boxes(veldan::PageTerminal* terminal,
                                                 const std::int16_t* words) {
  veldan::ProgramWords boxes;
  std::copy(words, words + boxes.size(), boxes.begin());
  terminal->TakeBoxes(boxes);
}

// Reads `size` bytes as Load would (CheckProgramFile): returns 1 with the 100 numbers in
// `words`, or 0 with the message in `message` (`message_size` bytes with its NUL).
EMSCRIPTEN_KEEPALIVE int veldan_page_check_program(const char* bytes, int size, std::int16_t* words,
                                                   char* message, int message_size) {
  veldan::ProgramWords read{};
  std::string_view refusal =
      veldan::CheckProgramFile(std::string_view(bytes, static_cast<std::size_t>(size)), read);
  const std::size_t length =
      std::min(refusal.size(), static_cast<std::size_t>(std::max(message_size - 1, 0)));
  if (message_size > 0) {
    std::memcpy(message, refusal.data(), length);
    message[length] = '\0';
  }
  if (!refusal.empty()) return 0;
  std::copy(read.begin(), read.end(), words);
  return 1;
}

// The most bytes of a file that Load reads.
EMSCRIPTEN_KEEPALIVE int veldan_page_largest_file() {
  return static_cast<int>(veldan::kMaxProgramFileBytes);
}

EMSCRIPTEN_KEEPALIVE int veldan_page_program_number(const char* name) {
  return veldan::ProgramFileNumber(name);
}

}  // extern "C"

int main(int argc, char** argv) {
  bool help = veldan::IsHelpRequest(veldan::CommandLineText(argc, argv));
  for (;;) {
    veldan::RunPage(help);
    help = false;  // Start after the help text starts the simulator
  }
}
