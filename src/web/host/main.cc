// VELDAN as a web page: the simulator's session (RunSimulator) with the page as its
// terminal and host, and the program files in the program's current directory, which the
// page keeps in step with the browser's storage. The command line is what the page makes
// of its address: "?" for ?help. When the program ends, its last screen and its boxes
// stay until the page starts it again.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "assembler/disassembler.h"
#include "base/program_end.h"
#include "command/help.h"
#include "command/history.h"
#include "command/session.h"
#include "command/startup.h"
#include "web/host/page_files.h"
#include "web/host/page_messages.h"
#include "web/host/page_terminal.h"

namespace veldan {

namespace {

static_assert(sizeof(Word) == sizeof(std::int16_t));

// An address in the program's memory, as the page reads its heap.
double Address(const void* pointer) {
  return static_cast<double>(reinterpret_cast<std::uintptr_t>(pointer));
}

void RunPage(bool help) {
  PageTerminal terminal;
  Simulator sim(terminal, terminal);
  sim.Io = &terminal.io_log();
  sim.Host = &terminal;
  History past;
  sim.Past = &past;
  // Where the terminal is, for the page's calls; where the 100 boxes are (16-bit words),
  // for the recovery copy, Listing, Share and grading the boxes; and PC, AC and SP (three
  // ints), for the box under the marker.
  static_assert(offsetof(MachineState, AC) == offsetof(MachineState, PC) + sizeof(int) &&
                offsetof(MachineState, SP) == offsetof(MachineState, AC) + sizeof(int));
  TellPage("started", JsonObject()
                          .Number("terminal", Address(&terminal))
                          .Number("boxes", Address(sim.machine.Memory.data()))
                          .Number("registers", Address(&sim.machine.PC))
                          .Flag("help", help)
                          .str());
  // The program has ended: it sleeps with its last screen until the page starts it again.
  const auto ended = [&terminal](std::string_view how, std::string_view message) {
    terminal.TellIo();
    TellPageAndWait("ended", JsonObject().Text("how", how).Text("message", message).str());
  };
  if (help) {
    for (std::string_view line : HelpText) sim.console.PrintLine(line);
    sim.console.Present();
    ended("help", "");
    return;
  }
  // No "Hit any key to return to system": the page has no system to return to, and
  // offers to start again instead.
  const ProgramEnd end = RunSimulator(sim, false);
  ended(EndingName(end.reason), end.message);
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

EMSCRIPTEN_KEEPALIVE void veldan_page_stop(veldan::PageTerminal* terminal) {
  terminal->TakeStop();
}

// Asks for a step back between two commands.
EMSCRIPTEN_KEEPALIVE void veldan_page_step_back(veldan::PageTerminal* terminal) {
  terminal->TakeStepBack();
}

// A breakpoint at box `box` on (1) or off (0).
EMSCRIPTEN_KEEPALIVE void veldan_page_set_breakpoint(veldan::PageTerminal* terminal, int box,
                                                     int on) {
  terminal->SetBreakpoint(box, on != 0);
}

// How many steps a second a run takes, each drawn; 0 for full speed.
EMSCRIPTEN_KEEPALIVE void veldan_page_set_pace(veldan::PageTerminal* terminal, double pace) {
  terminal->SetPace(pace);
}

// The word `word` as an instruction on one line ("ADD 22", "LDA #5" with `next` the word
// after it), in `text` (`text_size` bytes with its NUL).
EMSCRIPTEN_KEEPALIVE void veldan_page_instruction(int word, int next, char* text, int text_size) {
  const std::string written =
      veldan::InstructionText(static_cast<veldan::Word>(word), static_cast<veldan::Word>(next));
  if (text_size <= 0) return;
  const std::size_t shown = std::min(written.size(), static_cast<std::size_t>(text_size - 1));
  std::memcpy(text, written.data(), shown);
  text[shown] = '\0';
}

// Starts a new series of the numbers read and written (the transcript's Clear).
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
