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

// How a run ended: the Stop of the step that stopped it, or kGoOn when a key did; and
// how many steps went on.
struct RunResult {
  Stop stop = Stop::kGoOn;
  std::uint64_t steps = 0;
};

// Steps until a step answers FALSE or a key is pressed; the key stays in PendingKey.
// The keyboard is polled after every PollStride() steps that went on. The screen is drawn
// as sim.Drawing says; either way it is the same whenever anything can show it.
RunResult RunUntilStop(Simulator& sim);

}  // namespace veldan
