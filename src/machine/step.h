// One step of the simulated machine: decode the word under PC and execute it.
//
//   word      instruction         word    instruction
//   0         HLT (stops)         1AA     INP  box AA from the keyboard
//   2         RTS                 2AA     OUT  box AA to the output field
//   3 n       LDA # n             3AA     LDA  4AA STA  5AA ADD  6AA SUB
//   5 n       ADD # n             7AA     JMP  8AA JSR
//   6 n       SUB # n             9AA     BMI  10AA BEQ  11AA BPL
//                                 12AA    INC  13AA DEC
#pragma once

#include "base/simulator.h"

namespace veldan {

// Decodes Memory[PC] into Opcode (-2, -3, -5, -6 for the short codes, 1..13 for box
// instructions) and, for box instructions, Operand. FALSE for HLT and illegal words,
// which leave both as they were.
int DecodeInstruction(MachineState& machine);

// Empties PendingKey, then executes the instruction at PC. TRUE when the machine may go
// on; FALSE when it stopped (a halt, an illegal word, a stack fault, PC unable to move
// past box 99, or an INP entry ended by a key other than Enter, left in PendingKey).
// A 16-bit overflow ends the program through FatalError.
int StepInstruction(Simulator& sim);

}  // namespace veldan
