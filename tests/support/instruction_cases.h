// Each instruction at work, written once: a small program run from box 00 as Run starts
// it (PC 0, AC 0, SP 99), and where the machine stands when it stops. The machine core's
// own test, the simulator's step test and veldan-run as a process all run this table.
#pragma once

#include <map>
#include <vector>

#include "machine/step.h"

namespace veldan::testing {

struct InstructionCase {
  const char* name;
  std::map<int, int> boxes;  // the program; every other box holds 0
  std::vector<int> input;    // the numbers INP takes, in order; then there are no more
  // At the stop:
  Stop stop;
  int pc;
  int steps;  // every step taken, the one that stopped the machine included
  int ac;
  int sp;
  std::map<int, int> after;  // boxes that must hold these values
  std::vector<int> outputs;  // every OUT, in order
  const char* what;          // the stop as veldan-run tells it
  int max_steps = 0;         // the step limit; 0 for none that the run could reach
};

extern const std::vector<InstructionCase> kInstructionCases;

}  // namespace veldan::testing
