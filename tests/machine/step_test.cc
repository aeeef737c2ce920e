// The machine core's own contract, driven directly: Step and RunSteps over a plain host
// that keeps a copy of the machine from what it is told, and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/run.h"
#include "machine/step.h"
#include "support/instruction_cases.h"

namespace veldan::testing {
namespace {

// A host that knows the machine only from its notifications: each one copies the part
// of the state it names, read at the moment it is called. A change not told, or told
// before it was made, leaves the copy behind the machine.
struct CopyingHost {
  explicit CopyingHost(const MachineState& machine, std::vector<int> numbers = {})
      : m(machine), copy(machine), input(std::move(numbers)) {}

  void StoredBox(int n) {
    ++notes;
    copy.Memory[static_cast<std::size_t>(n)] = m.Memory[static_cast<std::size_t>(n)];
  }
  void MovedPC(int from) {
    ++notes;
    EXPECT_EQ(from, copy.PC) << "PC moved from a box the host was not told of";
    copy.PC = m.PC;
  }
  void ChangedAC() {
    ++notes;
    copy.AC = m.AC;
  }
  void ChangedSP() {
    ++notes;
    copy.SP = m.SP;
  }
  void Output(Word v) { outputs.push_back(v); }
  bool Input(int, Word& v) {
    if (next == input.size()) return false;
    v = static_cast<Word>(input[next++]);
    return true;
  }

  const MachineState& m;
  MachineState copy;
  std::vector<int> input;
  std::size_t next = 0;
  std::vector<int> outputs;
  int notes = 0;
};

MachineState Program(const std::map<int, int>& boxes) {
  MachineState m;
  for (auto [box, word] : boxes) m.Memory[static_cast<std::size_t>(box)] = static_cast<Word>(word);
  return m;
}

TEST(Core, EachInstructionChangesTheStateAndTellsTheHostOfEveryChange) {
  for (const InstructionCase& c : kInstructionCases) {
    SCOPED_TRACE(c.name);
    MachineState m = Program(c.boxes);
    CopyingHost host(m, c.input);
    std::uint64_t steps = 0;
    const Stop stop = RunSteps(m, host, c.max_steps > 0 ? c.max_steps : 1000, steps);
    EXPECT_EQ(stop, c.stop);
    EXPECT_EQ(steps, static_cast<std::uint64_t>(c.steps));
    EXPECT_EQ(m.PC, c.pc);
    EXPECT_EQ(m.AC, c.ac);
    EXPECT_EQ(m.SP, c.sp);
    for (auto [box, word] : c.after) EXPECT_EQ(m.Memory[box], word) << "box " << box;
    EXPECT_EQ(host.outputs, c.outputs);
    // The host's copy is the machine: nothing changed untold.
    EXPECT_EQ(host.copy.Memory, m.Memory);
    EXPECT_EQ(host.copy.PC, m.PC);
    EXPECT_EQ(host.copy.AC, m.AC);
    EXPECT_EQ(host.copy.SP, m.SP);
  }
}

TEST(Core, AStopChangesNothingAndTellsNothing) {
  // Each program stops on its first step: an illegal word, HLT, RTS on an empty stack,
  // INP with no number, JSR with a full stack, ADD beyond 32767.
  struct Case {
    std::map<int, int> boxes;
    int sp;
    int ac;
    Stop stop;
  };
  const Case cases[] = {
      {{{0, 7}}, 99, 0, Stop::kIllegal},       {{{0, 0}}, 99, 0, Stop::kHalt},
      {{{0, 2}}, 99, 0, Stop::kEmptyStack},    {{{0, 110}, {10, 4}}, 99, 0, Stop::kNoInput},
      {{{0, 850}}, 0, 0, Stop::kFullStack},    {{{0, 510}, {10, 1}}, 99, 32767, Stop::kOverflow},
  };
  for (const Case& c : cases) {
    MachineState m = Program(c.boxes);
    m.SP = c.sp;
    m.AC = c.ac;
    const MachineState before = m;
    CopyingHost host(m);
    EXPECT_EQ(Step(m, host), c.stop);
    EXPECT_EQ(host.notes, 0);
    EXPECT_EQ(host.outputs, std::vector<int>{});
    EXPECT_EQ(m.Memory, before.Memory);
    EXPECT_EQ(m.PC, before.PC);
    EXPECT_EQ(m.AC, before.AC);
    EXPECT_EQ(m.SP, before.SP);
  }
}

TEST(Core, RunStepsCountsEveryStepAndStopsAtTheLimit) {
  MachineState m = Program({{0, 1210}, {1, 700}});  // INC 10, JMP 00: for ever
  CopyingHost host(m);
  std::uint64_t steps = 7;  // a count goes on from where it stands
  EXPECT_EQ(RunSteps(m, host, 1001, steps), Stop::kLimit);
  EXPECT_EQ(steps, 1008u);
  EXPECT_EQ(m.Memory[10], 501);
  EXPECT_EQ(m.PC, 1);

  EXPECT_EQ(RunSteps(m, host, 0, steps), Stop::kLimit);  // no step at all
  EXPECT_EQ(steps, 1008u);
  EXPECT_EQ(m.PC, 1);

  m.Memory[0] = 0;  // a halt in the next step but one: the stopping step counts
  EXPECT_EQ(RunSteps(m, host, 5, steps), Stop::kHalt);
  EXPECT_EQ(steps, 1010u);
}

TEST(Core, TheStateKeepsTheLastInstructionDecoded) {
  // A word that is no instruction leaves it; a short code changes only the opcode.
  MachineState m = Program({{0, 305}, {1, 7}});
  CopyingHost host(m);
  EXPECT_EQ(Step(m, host), Stop::kGoOn);
  EXPECT_EQ(m.Opcode, kLda);
  EXPECT_EQ(m.Operand, 5);
  EXPECT_EQ(Step(m, host), Stop::kIllegal);
  EXPECT_EQ(m.Opcode, kLda);
  EXPECT_EQ(m.Operand, 5);
  m.Memory[1] = 5;  // ADD # of the value in box 2
  EXPECT_EQ(Step(m, host), Stop::kGoOn);
  EXPECT_EQ(m.Opcode, kAddImmediate);
  EXPECT_EQ(m.Operand, 5);
}

}  // namespace
}  // namespace veldan::testing
