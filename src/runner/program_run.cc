#include "runner/program_run.h"

#include <algorithm>
#include <cinttypes>

#include "base/fatal.h"
#include "base/text.h"
#include "files/overflow_place.h"
#include "machine/run.h"

namespace veldan {

namespace {

// The host of a run: OUT and INP go outside, and nothing else has anything to do unless
// the run is traced, when the box a step writes is kept for the trace line.
template <bool kTraced>
struct RunnerHost {
  RunnerHost(NumberSource& in, OutputSink& out) : input(in), output(out) {}

  NumberSource& input;
  OutputSink& output;
  InputAnswer answer = InputAnswer::kNumber;
  std::string refused;  // the text of an input that is not a number
  int written = -1;     // traced: the box the last step wrote, or -1

  void StoredBox(int n) {
    if constexpr (kTraced) written = n;
  }
  void MovedPC(int) {}
  void ChangedAC() {}
  void ChangedSP() {}
  void Output(Word v) { output.Put(v); }
  bool Input(int, Word& v) {
    answer = input.Next(v, refused);
    return answer == InputAnswer::kNumber;
  }
};

std::string What(const MachineState& m, Stop stop, InputAnswer answer,
                 const std::string& refused) {
  const int word = m.Memory[static_cast<std::size_t>(m.PC)];
  switch (stop) {
    case Stop::kLimit: return "stopped by the step limit";
    case Stop::kGoOn: break;  // a run never ends there
    case Stop::kHalt: return "halt";
    case Stop::kIllegal: return Join("word ", word, " is no instruction");
    case Stop::kEmptyStack: return "RTS with an empty stack";
    case Stop::kBadReturn:
      return Join("RTS to ", m.Memory[static_cast<std::size_t>(m.SP)], ", which is no box");
    case Stop::kFullStack: return "JSR with a full stack";
    case Stop::kEndOfMemory: return "PC cannot move past box 99";
    case Stop::kNoInput:
      if (answer == InputAnswer::kNotANumber) {
        return Join("input '", refused, "' is not a number in -999..9999");
      }
      return "out of input";
    case Stop::kOverflow: {
      const OverflowSite site = OverflowAt(m);
      return FatalMessage("Overflow", OverflowPlace(site.instruction), site.box);
    }
  }
  return "";
}

StopKind KindOf(Stop stop) {
  switch (stop) {
    case Stop::kLimit: return StopKind::kLimit;
    case Stop::kHalt: return StopKind::kHalt;
    case Stop::kNoInput: return StopKind::kInput;
    case Stop::kOverflow: return StopKind::kOverflow;
    default: return StopKind::kMachine;
  }
}

template <bool kTraced>
RunEnd Ended(const MachineState& m, Stop stop, std::uint64_t steps,
             const RunnerHost<kTraced>& host) {
  // An overflow names the box of its instruction, as its message does; for ADD # and
  // SUB # PC already stands on the value's box.
  const int box = stop == Stop::kOverflow ? OverflowAt(m).box : m.PC;
  return {KindOf(stop), stop, box, steps, What(m, stop, host.answer, host.refused)};
}

RunEnd Interrupted(const MachineState& m, std::uint64_t steps) {
  return {StopKind::kInterrupted, Stop::kLimit, m.PC, steps, "interrupted"};
}

}  // namespace

int StopStatus(StopKind kind) {
  switch (kind) {
    case StopKind::kHalt: return 0;
    case StopKind::kMachine: return 1;
    case StopKind::kLimit: return 3;
    case StopKind::kInput: return 4;
    case StopKind::kOverflow: return 5;
    case StopKind::kInterrupted: return 1;
  }
  return 1;
}

std::string_view StopKindName(StopKind kind) {
  switch (kind) {
    case StopKind::kHalt: return "halt";
    case StopKind::kMachine: return "machine";
    case StopKind::kLimit: return "limit";
    case StopKind::kOverflow: return "overflow";
    case StopKind::kInput: return "input";
    case StopKind::kInterrupted: return "interrupted";
  }
  return "";
}

MachineState StartMachine(const ProgramWords& program) {
  MachineState m;
  m.Memory = program;
  return m;
}

std::string InstructionText(const MachineState& m) {
  const int pc = m.PC;
  const int word = m.Memory[static_cast<std::size_t>(pc)];
  const Decoded d = Decode(word);
  if (d.opcode == kHalt) return word == 0 ? "HLT" : "illegal";
  const Instruction* instruction = FindInstruction(d.opcode);
  std::string text(instruction->mnemonic);
  switch (instruction->operand) {
    case OperandKind::kNone: break;
    case OperandKind::kValue:
      text += " #";
      if (pc < kBoxCount - 1) text += Join(' ', m.Memory[static_cast<std::size_t>(pc + 1)]);
      break;
    case OperandKind::kBox: text += Join(' ', d.operand); break;
  }
  return text;
}

RunEnd RunProgram(MachineState& m, NumberSource& input, OutputSink& output,
                  std::uint64_t max_steps, std::FILE* trace) {
  std::uint64_t steps = 0;
  // The run goes in slices of kCheckpointSteps, each ended by a checkpoint.
  auto slice = [&] { return std::min(max_steps - steps, kCheckpointSteps); };
  if (trace == nullptr) {
    RunnerHost<false> host(input, output);
    Stop stop = Stop::kLimit;
    while (steps < max_steps) {
      stop = RunSteps(m, host, slice(), steps);
      if (stop != Stop::kLimit) break;
      if (!output.Checkpoint()) return Interrupted(m, steps);
    }
    return Ended(m, stop, steps, host);
  }
  RunnerHost<true> host(input, output);
  Stop stop = Stop::kLimit;
  while (steps < max_steps) {
    if (steps % kCheckpointSteps == 0 && steps > 0 && !output.Checkpoint()) {
      return Interrupted(m, steps);
    }
    const int box = m.PC;
    const int word = m.Memory[static_cast<std::size_t>(box)];
    const std::string instruction = InstructionText(m);
    host.written = -1;
    ++steps;
    const Stop step = Step(m, host);
    std::fprintf(trace, "%8" PRIu64 "  %2d: %5d  %-10s  AC %5d  SP %2d", steps, box, word,
                 instruction.c_str(), m.AC, m.SP);
    if (host.written >= 0) {
      std::fprintf(trace, "  box %d = %d", host.written,
                   m.Memory[static_cast<std::size_t>(host.written)]);
    }
    std::fputc('\n', trace);
    if (step != Stop::kGoOn) {
      stop = step;
      break;
    }
  }
  return Ended(m, stop, steps, host);
}

std::string StopMessage(const RunEnd& end) {
  return Join("veldan-run: box ", end.box, ", step ", end.steps, ": ", end.what);
}

std::string StopAtBox(const RunEnd& end) {
  const std::string what = end.kind == StopKind::kOverflow ? "overflow" : end.what;
  return Join(what, " at box ", end.box);
}

}  // namespace veldan
