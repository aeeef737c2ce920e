// The machine's own rules: the value ring and decoding. Nothing here shows anything; each
// host shows the state in its own way (machine/step.h).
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

// An instruction word taken apart.
struct Decoded {
  int opcode;   // an Opcode; kHalt when the word is no instruction (HLT included)
  int operand;  // AA of a box instruction (1AA..13AA); 0 for any other word
};

// Decodes one word: a box instruction (100..1399) into its hundreds and AA, one of the
// short codes 2, 3, 5 and 6 into its negated code; HLT and every illegal word (negative,
// 1, 4, 7..99, above 1399) into kHalt. Changes nothing.
constexpr Decoded Decode(int word) {
  if (static_cast<unsigned>(word - 100) < 1300u) {  // 100..1399
    const int k = word / 100;
    return {k, word - 100 * k};
  }
  if (word == 2 || word == 3 || word == 5 || word == 6) return {-word, 0};
  return {kHalt, 0};
}

}  // namespace veldan
