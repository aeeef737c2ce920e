// A program run without a screen: the machine from box 00 until it stops or reaches a
// step limit, OUT handing each value to an output and INP taking numbers from a source.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/program_format.h"
#include "machine/step.h"
#include "runner/numbers.h"

namespace veldan {

// The step limit when none is given.
inline constexpr std::uint64_t kDefaultMaxSteps = 10'000'000;

// How a run ended, as exit statuses and case files tell them apart.
enum class StopKind : std::uint8_t {
  kHalt,      // the word 0 at PC
  kMachine,   // any other stop of the machine but an overflow
  kLimit,     // the step limit
  kOverflow,  // a sum, difference or increment left the 16-bit words
  kInput,     // INP found no number, or one that INP may not take
  kInterrupted,  // the output sink asked the run to end (OutputSink::Checkpoint)
};

// The exit status of a plain run that ended so: 0, 1, 3, 5 and 4 in the order above (and
// 1 for kInterrupted, which the host ends in its own way).
int StopStatus(StopKind kind);

// The kind's name in case files and JSON: "halt", "machine", "limit", "overflow", "input"
// (and "interrupted").
std::string_view StopKindName(StopKind kind);

// The steps between two calls of OutputSink::Checkpoint: well under a millisecond of a
// run, a few milliseconds when every step writes an output.
inline constexpr std::uint64_t kCheckpointSteps = std::uint64_t{1} << 16;

// Where each OUT puts its value.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Put(Word value) = 0;
  // Called every kCheckpointSteps steps of a run: a chance to pass on what Put was given.
  // Returning false ends the run there, as kInterrupted.
  virtual bool Checkpoint() { return true; }
};

struct RunEnd {
  StopKind kind = StopKind::kHalt;
  Stop stop = Stop::kHalt;  // the machine's stop, or kLimit
  int box = 0;              // PC at the stop; for an overflow, its instruction's box
  std::uint64_t steps = 0;  // every step taken, the one that stopped the machine included
  // The stop in words: "halt", "RTS with an empty stack", "out of input", ..., or for an
  // overflow the message line the simulator writes; "interrupted" for kInterrupted.
  std::string what;
};

// The machine as Run starts it: the program in the boxes, PC 0, AC 0, SP 99.
MachineState StartMachine(const ProgramWords& program);

// Steps `m` until it stops, `max_steps` steps have been taken, or output.Checkpoint()
// returns false. With `trace` (not null), writes one line per step to it.
RunEnd RunProgram(MachineState& m, NumberSource& input, OutputSink& output,
                  std::uint64_t max_steps, std::FILE* trace);

// The line that ends a plain run on standard error: "veldan-run: box 16, step 12: halt".
std::string StopMessage(const RunEnd& end);

// The stop as a case reports it: "halt at box 16", "overflow at box 3".
std::string StopAtBox(const RunEnd& end);

// The instruction at PC as the trace shows it: "HLT", "LDA # 1000", "STA 91", or
// "illegal" for a word that is no instruction.
std::string InstructionText(const MachineState& m);

}  // namespace veldan
