// The record of the simulated machine: 100 boxes and three registers.
#pragma once

#include <array>
#include <cstdint>

#include "base/types.h"

namespace veldan {

inline constexpr int kBoxCount = 100;

struct MachineState {
  std::array<Word, kBoxCount> Memory{};  // boxes 00..99: program, data and stack
  std::int16_t PC = 0;                   // 0..99, the box of the next instruction
  Word AC = 0;                           // the accumulator
  std::int16_t SP = 99;                  // 0..99, the box the next push writes
  std::int16_t Opcode = 0;               // of the last decoded instruction
  std::int16_t Operand = 0;              // box address of the last box instruction
};

}  // namespace veldan
