// Run control: one step of the machine on the screen, and runs that go on until the
// machine stops or a key is pressed.
#pragma once

#include <cstdint>

#include "command/simulator.h"
#include "machine/step.h"

namespace veldan {

// Empties PendingKey, then executes the instruction at PC, drawing each change at once.
// TRUE when the machine may go on; FALSE when it stopped (a halt, an illegal word, a stack
// fault, PC unable to move past box 99, or an INP entry ended by a key other than Enter,
// left in PendingKey). A 16-bit overflow ends the program through FatalError.
int StepInstruction(Simulator& sim);

// StepInstruction, answering with the step's Stop: kGoOn when the machine may go on.
Stop StepMachine(Simulator& sim);

// How a run ended: the Stop of the step that stopped it, or kGoOn when a key or a
// breakpoint did; and how many steps went on.
struct RunResult {
  Stop stop = Stop::kGoOn;
  std::uint64_t steps = 0;
  bool breakpoint = false;  // stopped before the instruction at a breakpoint
};

// Steps until a step answers FALSE, a key is pressed, or PC comes to a box the host has
// a breakpoint at (the first step goes past one where the run starts); the key stays in
// PendingKey. The keyboard is polled after every PollStride() steps that went on, and the
// host asked for its breakpoints and pace. The screen is drawn as sim.Drawing says;
// either way it is the same whenever anything can show it. At the host's pace, each step
// is drawn at once and told to the host (Stepped), and a key cuts short the pause after
// it. The steps go to sim.Past, if any.
RunResult RunUntilStop(Simulator& sim);

}  // namespace veldan
