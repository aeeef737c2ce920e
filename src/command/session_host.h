// What a host of the simulator's session (the page; not the terminal, which shows only the
// screen) is told as the command loop goes, and how it hands the loop work of its own.
//
//   Awaiting(what)    before each wait for a key: what the key is for
//   Typed(text)       after each key that changed a number being typed: what it shows
//   Zapped()          after Zap: every box 0, PC 0, an empty stack
//   Stopped(report)   after each Run, Continue, One step and Step back: how it ended
//   TakeRequest()     between two commands, after the host's key source has returned
//                     kHostRequestKey: the host's request, carried out as a command
//   Breakpoints()     at the start of a run and between its strides: the boxes a run
//                     stops before, or none
//   Pace()            likewise: how many steps a second a run takes, each drawn and
//                     told (Stepped), or 0 for as fast as it can
//   Stepped(report)   after each step of a paced run, once the screen shows it
//
// A session with no host (Simulator::Host null) behaves exactly as one with a host that
// never asks anything: the host only listens, and acts only through its requests, its
// breakpoints and its pace.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/keys.h"
#include "base/types.h"
#include "files/program_format.h"
#include "machine/machine_state.h"
#include "machine/step.h"

namespace veldan {

// What the simulator waits for when it waits for a key.
enum class Awaited : std::uint8_t {
  kCommand,     // a command key, between two commands
  kBoxNumber,   // the rest of a number being typed into the box under the marker
  kInput,       // a number for INP at "input>"
  kFileNumber,  // a file number for Load or Save at "file#>"
  kPause,       // any key at "Hit any key to return to system"
};

// Which registers a command changed (RunReport::changed_registers).
enum ChangedRegister : unsigned { kChangedPC = 1, kChangedAC = 2, kChangedSP = 4 };

// How a command that runs the machine ended.
struct RunReport {
  char command = 'O';   // 'R' Run, 'C' Continue, 'O' One step, 'B' Step back
  // Why the machine stopped: a Stop other than kGoOn and kOverflow (an overflow ends the
  // program instead); kGoOn when a key or a breakpoint stopped a run, after a step that
  // went on, and after a Step back.
  Stop stop = Stop::kGoOn;
  bool by_key = false;         // a key stopped the run; it is carried out next
  bool at_breakpoint = false;  // the run stopped before the instruction at a breakpoint
  // The steps that went on; for Step back 1, or 0 when there was nothing to step back to.
  std::uint64_t steps = 0;
  // The steps since the last Run, those taken back not counted (History::since_run).
  std::uint64_t since_run = 0;
  int pc = 0;                  // the machine as it stands after the stop
  Word ac = 0;
  int sp = 99;
  // Where the command started: PC before it, and the word there with the one after it
  // (the instruction that One step executed, with the value of a "#" instruction).
  int from_pc = 0;
  Word from_word = 0;
  Word from_next = 0;
  // The boxes and registers whose value differs from before the command.
  std::bitset<kBoxCount> changed_boxes;
  unsigned changed_registers = 0;  // ChangedRegister bits
};

// Fills in what `report` says of the machine: where it stands in `now`, where the command
// started and what it changed, from `before`, the machine as it stood before it.
void DescribeChanges(const MachineState& before, const MachineState& now, RunReport& report);

// A host's own request for the loop: put these 100 words into the boxes as Load stores
// them (PC, AC and SP stay), or step back.
struct HostRequest {
  enum class Kind : std::uint8_t { kLoadBoxes, kStepBack };
  Kind kind = Kind::kLoadBoxes;
  ProgramWords boxes{};
};

// A flag for each box: the boxes a run stops before.
using BoxFlags = std::array<bool, kBoxCount>;

// The key text that a host's key source returns from a wait for a command (and only from
// one) to hand the loop a request: no key source makes it for a key, which is at most two
// bytes long.
inline constexpr std::string_view kHostRequestKey{"\0\0host", 6};

class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual void Awaiting(Awaited what) = 0;
  // The characters of the number being typed (into the box under the marker, at input>
  // or at file#>), as they stand after a key that changed them: "5", "-", "" after
  // Backspace took the last one back.
  virtual void Typed(std::string_view /*text*/) {}
  virtual void Zapped() {}
  virtual void Stopped(const RunReport& report) = 0;
  // The request that kHostRequestKey announced, or none (it was withdrawn meanwhile).
  virtual std::optional<HostRequest> TakeRequest() = 0;
  // The boxes a run stops before, or null for none (a run then never looks).
  virtual const BoxFlags* Breakpoints() { return nullptr; }
  // Steps a second for a run that draws and tells each step; 0 for full speed.
  virtual double Pace() { return 0; }
  virtual void Stepped(const RunReport&) {}
};

}  // namespace veldan
