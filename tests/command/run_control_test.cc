// One step on the screen (StepInstruction): each instruction executed, and the registers,
// boxes and screen cells that show what it changed.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "base/program_end.h"
#include "command/machine_view.h"
#include "command/run_control.h"
#include "machine/machine.h"
#include "screen/layout.h"
#include "support/headless.h"
#include "support/instruction_cases.h"

namespace veldan::testing {
namespace {

// The machine as a test sets it up before one step.
struct MachineSetup {
  std::map<int, int> boxes;
  int pc = 0;
  int ac = 0;
  int sp = 99;
};

class StepInstructionTest : public ::testing::Test {
 protected:
  void Prepare(const MachineSetup& setup) {
    ResetMachine(h.sim);
    for (auto [box, word] : setup.boxes) StoreBox(h.sim, box, static_cast<Word>(word));
    SetPC(h.sim, setup.pc);
    SetAC(h.sim, static_cast<Word>(setup.ac));
    SetSP(h.sim, setup.sp);
  }

  // The screen shows exactly the machine's state: every box, the marker, PC, AC, SP.
  void ExpectScreenMirrorsMachine() {
    const MachineState& m = h.sim.machine;
    for (int n = 0; n < 100; ++n) {
      EXPECT_EQ(h.Number(n), FormatNumber("####", m.Memory[n]).substr(0, 4)) << "box " << n;
      EXPECT_EQ(h.Marker(n), n == m.PC ? ">" : " ") << "marker " << n;
    }
    EXPECT_EQ(h.Number(PCField), FormatNumber("####", m.PC));
    EXPECT_EQ(h.Number(ACField), FormatNumber("####", m.AC).substr(0, 4));
    EXPECT_EQ(h.Number(SPField), FormatNumber("####", m.SP));
  }

  Headless h;
};

// Each case of the table, step by step on the screen: the same state at the stop, and
// the screen showing it.
TEST_F(StepInstructionTest, EachInstructionDoesItsOneThing) {
  for (const InstructionCase& c : kInstructionCases) {
    SCOPED_TRACE(c.name);
    Prepare({c.boxes, 0});
    for (int number : c.input) h.keys.Type(std::to_string(number) + "\r");
    h.keys.Type("q");  // ends an INP entry with nothing stored when the input has run out
    const int limit = c.max_steps > 0 ? c.max_steps : 1000;
    int steps = 0;
    int result = TRUE;
    while (result == TRUE && steps < limit) {
      h.sim.PendingKey = 'x';
      result = StepInstruction(h.sim);
      ++steps;
    }
    EXPECT_EQ(result, c.stop == Stop::kLimit ? TRUE : FALSE);
    EXPECT_EQ(steps, c.steps);
    const MachineState& m = h.sim.machine;
    EXPECT_EQ(m.PC, c.pc);
    EXPECT_EQ(m.AC, c.ac);
    EXPECT_EQ(m.SP, c.sp);
    for (auto [box, word] : c.after) EXPECT_EQ(m.Memory[box], word) << "box " << box;
    if (!c.outputs.empty()) {
      EXPECT_EQ(h.Number(OutputField), FormatNumber("####", c.outputs.back()).substr(0, 4));
    }
    ExpectScreenMirrorsMachine();
    h.keys.Discard();
  }
}

TEST_F(StepInstructionTest, OutShowsTheBoxInReverseVideoInTheOutputField) {
  Prepare({{{0, 205}, {5, -25}}, 0});
  EXPECT_EQ(StepInstruction(h.sim), TRUE);
  EXPECT_EQ(h.Number(OutputField), " -25");
  EXPECT_EQ(h.screen().RowReverse(23).substr(27, 4), "####");
  EXPECT_FALSE(h.screen().reverse());
  EXPECT_EQ(h.sim.machine.PC, 1);
  ExpectScreenMirrorsMachine();
}

TEST_F(StepInstructionTest, InpAnsweredWithEnterStoresAndMovesOn) {
  Prepare({{{0, 105}}, 0});
  std::string label_while_open;
  h.keys.on_wait = [&] { label_while_open = h.screen().RowReverse(23).substr(7, 6); };
  h.keys.Type("7\r");
  EXPECT_EQ(StepInstruction(h.sim), TRUE);
  EXPECT_EQ(label_while_open, "######");
  EXPECT_EQ(h.screen().Text(23, 8, 13), "input>");
  EXPECT_EQ(h.screen().RowReverse(23).substr(7, 6), "      ");
  EXPECT_EQ(h.sim.machine.Memory[5], 7);
  EXPECT_EQ(h.Number(InputField), "   7");
  EXPECT_EQ(h.sim.machine.PC, 1);
  EXPECT_EQ(h.sim.PendingKey, "");
  ExpectScreenMirrorsMachine();
}

TEST_F(StepInstructionTest, InpEndedByAnotherKeyStoresNothingAndKeepsTheKey) {
  Prepare({{{0, 105}, {5, 3}}, 0});
  h.keys.Type("42q");
  EXPECT_EQ(StepInstruction(h.sim), FALSE);
  EXPECT_EQ(h.sim.machine.Memory[5], 3);
  EXPECT_EQ(h.Number(InputField), "  42");
  EXPECT_EQ(h.sim.machine.PC, 0);
  EXPECT_EQ(h.sim.PendingKey, "q");
  EXPECT_EQ(h.screen().RowReverse(23).substr(7, 6), "      ");
  ExpectScreenMirrorsMachine();
}

TEST_F(StepInstructionTest, InpAtTheLastBoxStoresButStops) {
  Prepare({{{99, 150}}, 99});
  h.keys.Type("8\r");
  EXPECT_EQ(StepInstruction(h.sim), FALSE);
  EXPECT_EQ(h.sim.machine.Memory[50], 8);
  EXPECT_EQ(h.sim.machine.PC, 99);
  EXPECT_EQ(h.sim.PendingKey, "");
}

TEST_F(StepInstructionTest, SubroutineCallAndReturn) {
  Prepare({{{10, 850}, {50, 2}}, 10});
  EXPECT_EQ(StepInstruction(h.sim), TRUE);
  EXPECT_EQ(StepInstruction(h.sim), TRUE);
  EXPECT_EQ(h.sim.machine.PC, 11);
  EXPECT_EQ(h.sim.machine.SP, 99);
  EXPECT_EQ(h.Number(99), "  11");  // the popped box keeps its value
  ExpectScreenMirrorsMachine();
}

TEST_F(StepInstructionTest, AProgramWithoutHaltStopsAtTheLastBox) {
  MachineSetup setup{{}, 90};
  for (int box = 90; box <= 99; ++box) setup.boxes[box] = 1280;  // INC 80
  Prepare(setup);
  int steps = 0;
  while (StepInstruction(h.sim) == TRUE) ++steps;
  EXPECT_EQ(steps, 9);
  EXPECT_EQ(h.sim.machine.PC, 99);
  EXPECT_EQ(h.sim.machine.Memory[80], 10);
  EXPECT_EQ(h.Marker(0), " ");
}

TEST_F(StepInstructionTest, OverflowEndsTheProgramWithTheMessageAtTheCursor) {
  struct Case {
    MachineSetup before;
    const char* message;
    int row;  // below the cursor where the step left it
  };
  const Case cases[] = {
      {{{{12, 5}, {13, 5000}}, 12, 30000},
       "Overflow in line No line number in module VELDAN   at address 0001:000C",
       24},
      {{{{12, 6}, {13, 5000}}, 12, -30000},
       "Overflow in line No line number in module VELDAN   at address 0002:000C",
       24},
      {{{{0, 510}, {10, 32767}}, 0, 1},
       "Overflow in line No line number in module VELDAN   at address 0003:0000",
       11},
      {{{{0, 610}, {10, 2}}, 0, -32767},
       "Overflow in line No line number in module VELDAN   at address 0004:0000",
       11},
      {{{{0, 1210}, {10, 32767}}, 0},
       "Overflow in line No line number in module VELDAN   at address 0005:0000",
       11},
      {{{{0, 1310}, {10, -32768}}, 0},
       "Overflow in line No line number in module VELDAN   at address 0006:0000",
       11},
  };
  for (const Case& c : cases) {
    Prepare(c.before);
    int ac = h.sim.machine.AC;
    h.sim.console.SetCursor(10, 30);
    try {
      StepInstruction(h.sim);
      ADD_FAILURE() << "no overflow for " << c.message;
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.reason, ProgramEnd::Reason::kFatal);
      EXPECT_EQ(end.message, c.message);
    }
    EXPECT_EQ(h.screen().Text(c.row, 1, 71), c.message);
    EXPECT_EQ(h.screen().cursor_row(), c.row + 1);
    EXPECT_EQ(h.screen().cursor_column(), 1);
    EXPECT_EQ(h.sim.machine.AC, ac);
    EXPECT_EQ(h.sim.machine.Memory[10], c.before.boxes.count(10) ? c.before.boxes.at(10) : 0);
  }
}

}  // namespace
}  // namespace veldan::testing
