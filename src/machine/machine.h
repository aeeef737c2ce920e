// The machine's own rules on its state alone: the value ring and decoding. Nothing here
// shows anything; each host shows the state in its own way (machine/step.h).
#pragma once

#include "base/types.h"
#include "machine/instruction_set.h"
#include "machine/machine_state.h"

namespace veldan {

// The smallest and largest values of the machine's ring, and the number of its values.
inline constexpr int kLeastWord = -999;
inline constexpr int kGreatestWord = 9999;
inline constexpr int kRingSize = kGreatestWord - kLeastWord + 1;  // 10999

constexpr bool InRing(int v) { return v >= kLeastWord && v <= kGreatestWord; }

// Folds a sum or difference of two words of -999..9999 back into that ring: one past
// 9999 is -999, one below -999 is 9999. Any other value takes at most the two
// corrections, in that order, and may stay outside the ring.
constexpr int WrapWord(int x) {
  if (x < kLeastWord) x += kRingSize;
  if (x > kGreatestWord) x -= kRingSize;
  return x;
}

// Whether an exactly formed sum, difference or increment has left the 16-bit words.
constexpr bool Overflows(int exact) { return exact < -32768 || exact > 32767; }

struct Decoded {
  int opcode;   // an Opcode; kHalt when the word is no instruction (HLT included)
  int operand;  // AA of a box instruction
};

// Decodes the word at PC. For an instruction it writes Opcode, and Operand for a box
// instruction (1AA..13AA), into the state; HLT and every illegal word (negative, 1, 4,
// 7..99, above 1399) leave both as they were and decode as kHalt.
inline Decoded Decode(MachineState& m) {
  const int w = m.Memory[static_cast<std::size_t>(m.PC)];
  if (static_cast<unsigned>(w - 100) < 1300u) {  // 100..1399
    const int k = w / 100;
    const int aa = w - 100 * k;
    m.Opcode = static_cast<std::int16_t>(k);
    m.Operand = static_cast<std::int16_t>(aa);
    return {k, aa};
  }
  if (w == 2 || w == 3 || w == 5 || w == 6) {
    m.Opcode = static_cast<std::int16_t>(-w);
    return {-w, m.Operand};
  }
  return {kHalt, m.Operand};
}

// Decode, answering TRUE for an instruction and FALSE for HLT and illegal words.
inline int DecodeInstruction(MachineState& m) { return Decode(m).opcode != kHalt ? TRUE : FALSE; }

}  // namespace veldan
