// The record of the simulated machine: 100 boxes and three registers.
#pragma once

#include <array>
#include <cstdint>

#include "base/types.h"

namespace veldan {

inline constexpr int kBoxCount = 100;

// PC, AC and SP hold 16-bit values (AC a Word, PC and SP 0..99) in ints: a store into a
// box, a Word, then cannot change them as far as the compiler can tell, and a run keeps
// them in registers.
struct MachineState {
  std::array<Word, kBoxCount> Memory{};  // boxes 00..99: program, data and stack
  int PC = 0;                            // 0..99, the box of the next instruction
  int AC = 0;                            // the accumulator, a Word
  int SP = 99;                           // 0..99, the box the next push writes
  std::int16_t Opcode = 0;               // of the last instruction a step decoded
  std::int16_t Operand = 0;              // box address of the last box instruction
};

}  // namespace veldan
