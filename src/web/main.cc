// VELDAN as a web page: the simulator's session (RunSimulator) with the page as its
// terminal and host, and the program files in the program's current directory, which the
// page keeps in step with the browser's storage. The command line is what the page makes
// of its address: "?" for ?help. When the program ends, its last screen and its boxes
// stay until the page starts it again.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/program_end.h"
#include "command/help.h"
#include "command/session.h"
#include "files/program_disk.h"
#include "web/page_files.h"
#include "web/page_terminal.h"

// The page's side (page_library.js).
extern "C" {
// Where the boxes of the simulator now starting are, for the page's recovery copy.
void veldan_page_boxes(const std::int16_t* memory);
// The program has ended (a PageEnd; for a fatal error `message` is its line); suspends it
// until the page starts it again.
void veldan_page_ended(int how, const char* message);
}

namespace veldan {

namespace {

static_assert(sizeof(Word) == sizeof(std::int16_t));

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

void RunPage(bool help) {
  PageTerminal terminal;
  Simulator sim(terminal, terminal);
  sim.Io = &terminal.io_log();
  sim.Host = &terminal;
  veldan_page_boxes(sim.machine.Memory.data());
  if (help) {
    for (std::string_view line : HelpText) sim.console.PrintLine(line);
    sim.console.Present();
    veldan_page_ended(static_cast<int>(PageEnd::kHelp), "");
    return;
  }
  // No "Hit any key to return to system": the page has no system to return to, and
  // offers to start again instead.
  const ProgramEnd end = RunSimulator(sim, false);
  veldan_page_ended(static_cast<int>(PageEndOf(end)), end.message.c_str());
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

// Reads a file of `size` bytes, whose first `length` bytes are at `bytes`, as Load would
// (CheckProgramFile): returns 1 with the 100 numbers in `words`, or 0 with the message in
// `message` (`message_size` bytes with its NUL). `size` is a double, exact to 2^53.
EMSCRIPTEN_KEEPALIVE int veldan_page_check_program(const char* bytes, int length, double size,
                                                   std::int16_t* words, char* message,
                                                   int message_size) {
  veldan::ProgramWords read{};
  const std::string refusal = veldan::CheckProgramFile(
      std::string_view(bytes, static_cast<std::size_t>(length)), static_cast<std::uint64_t>(size),
      read);
  const std::size_t shown =
      std::min(refusal.size(), static_cast<std::size_t>(std::max(message_size - 1, 0)));
  if (message_size > 0) {
    std::memcpy(message, refusal.data(), shown);
    message[shown] = '\0';
  }
  if (!refusal.empty()) return 0;
  std::copy(read.begin(), read.end(), words);
  return 1;
}

// The most bytes of a file that Load reads.
EMSCRIPTEN_KEEPALIVE double veldan_page_largest_file() {
  return static_cast<double>(veldan::kMaxProgramFileBytes);
}

// What the page says of a file of `size` bytes that it would read whole (FileSizeRefusal),
// in `message` (`message_size` bytes with its NUL): "" when it may be read. `size` is a
// double, exact to 2^53.
EMSCRIPTEN_KEEPALIVE void veldan_page_file_size_refusal(double size, char* message,
                                                        int message_size) {
  const std::string refusal = veldan::FileSizeRefusal(static_cast<std::uint64_t>(size));
  if (message_size <= 0) return;
  const std::size_t shown = std::min(refusal.size(), static_cast<std::size_t>(message_size - 1));
  std::memcpy(message, refusal.data(), shown);
  message[shown] = '\0';
}

EMSCRIPTEN_KEEPALIVE int veldan_page_program_number(const char* name) {
  return veldan::ProgramFileNumber(name);
}

EMSCRIPTEN_KEEPALIVE int veldan_page_number_in_name(const char* name) {
  return veldan::NumberInName(name);
}

}  // extern "C"

int main(int argc, char** argv) {
  bool help = veldan::IsHelpRequest(veldan::CommandLineText(argc, argv));
  for (;;) {
    veldan::RunPage(help);
    help = false;  // Start after the help text starts the simulator
  }
}
