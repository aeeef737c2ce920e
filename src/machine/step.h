// One step of the machine: decode the word under PC and execute it, on the state alone.
//
// A step tells its host, at the moment of each change and after the state has changed,
// what it changed, and asks the host for what only the outside can give. A host is any
// type with these members (the calls are made directly, so a host's members inline
// into the step and a loop over steps makes no indirect call):
//
//   void StoredBox(int n);          Memory[n] was written (INP, STA, INC, DEC, a push)
//   void MovedPC(int from);         PC moved from box `from` (perhaps to the same box)
//   void ChangedAC();               AC was set
//   void ChangedSP();               SP was set
//   void Output(Word v);            OUT of the value v
//   bool Input(int box, Word& v);   INP into `box`: true with the number in v, or
//                                   false to stop the machine with nothing stored
#pragma once

#include <cstdint>

#include "machine/effects.h"
#include "machine/machine.h"

namespace veldan {

// How a step ended: kGoOn when the machine may go on, or why it stopped. A stopped
// machine stays where the step left it.
enum class Stop : std::uint8_t {
  kGoOn,
  kHalt,         // the word 0 at PC
  kIllegal,      // a word at PC that is no instruction
  kEmptyStack,   // RTS with SP 99
  kBadReturn,    // RTS popped a value outside 0..99 (SP has moved up)
  kFullStack,    // JSR with SP 0
  kEndOfMemory,  // PC cannot move past box 99 (the instruction's effect is done)
  kNoInput,      // INP was given no number
  kOverflow,     // a sum, difference or increment left -32768..32767 (see OverflowAt)
  kLimit,        // never from Step: a run's step limit came first (machine/run.h)
};

// The step's own shorthands, for this header alone: nothing outside machine/ uses them
// (tests/layers_test.sh checks it); a host changes the state through machine/effects.h.
namespace step_detail {

template <class Host>
inline Stop Advance(MachineState& m, Host& host) {
  return MovePCOn(m, host) ? Stop::kGoOn : Stop::kEndOfMemory;
}

// REQUIRES: 0 <= box <= 99.
template <class Host>
inline Stop Jump(MachineState& m, Host& host, int box) {
  MovePCTo(m, host, box);
  return Stop::kGoOn;
}

inline int At(const MachineState& m, int box) { return m.Memory[static_cast<std::size_t>(box)]; }

}  // namespace step_detail

// Executes the instruction at PC. Sums and differences are formed exactly; one that
// leaves -32768..32767 stops the step with kOverflow at that moment, AC and the boxes
// untouched (for LDA #, ADD # and SUB # PC has already moved onto the value's box).
// Always inlined: a loop over steps is the machine's inner loop.
template <class Host>
[[gnu::always_inline]] inline Stop Step(MachineState& m, Host& host) {
  using namespace step_detail;
  const Decoded d = Decode(At(m, m.PC));
  const int aa = d.operand;
  // The state keeps the last instruction decoded: OverflowAt reads it.
  if (d.opcode > 0) {
    m.Opcode = static_cast<std::int16_t>(d.opcode);
    m.Operand = static_cast<std::int16_t>(aa);
  } else if (d.opcode < 0) {
    m.Opcode = static_cast<std::int16_t>(d.opcode);
  }
  switch (d.opcode) {
    case kRts: {
      if (m.SP == 99) return Stop::kEmptyStack;
      WriteSP(m, host, m.SP + 1);
      const int to = At(m, m.SP);
      if (to < 0 || to > 99) return Stop::kBadReturn;
      return Jump(m, host, to);
    }
    case kLdaImmediate:
      if (Advance(m, host) != Stop::kGoOn) return Stop::kEndOfMemory;
      WriteAC(m, host, At(m, m.PC));
      return Advance(m, host);
    case kAddImmediate: {
      if (Advance(m, host) != Stop::kGoOn) return Stop::kEndOfMemory;
      const int sum = At(m, m.PC) + m.AC;
      if (Overflows(sum)) return Stop::kOverflow;
      WriteAC(m, host, WrapWord(sum));
      return Advance(m, host);
    }
    case kSubImmediate: {
      if (Advance(m, host) != Stop::kGoOn) return Stop::kEndOfMemory;
      const int difference = m.AC - At(m, m.PC);
      if (Overflows(difference)) return Stop::kOverflow;
      WriteAC(m, host, WrapWord(difference));
      return Advance(m, host);
    }
    case kInp: {
      Word v = 0;
      if (!host.Input(aa, v)) return Stop::kNoInput;
      WriteBox(m, host, aa, v);
      return Advance(m, host);
    }
    case kOut:
      host.Output(static_cast<Word>(At(m, aa)));
      return Advance(m, host);
    case kLda:
      WriteAC(m, host, At(m, aa));
      return Advance(m, host);
    case kSta:
      WriteBox(m, host, aa, m.AC);
      return Advance(m, host);
    case kAdd: {
      const int sum = At(m, aa) + m.AC;
      if (Overflows(sum)) return Stop::kOverflow;
      WriteAC(m, host, WrapWord(sum));
      return Advance(m, host);
    }
    case kSub: {
      const int difference = m.AC - At(m, aa);
      if (Overflows(difference)) return Stop::kOverflow;
      WriteAC(m, host, WrapWord(difference));
      return Advance(m, host);
    }
    case kJmp:
      return Jump(m, host, aa);
    case kJsr:
      if (m.PC >= 99) return Stop::kEndOfMemory;
      if (m.SP == 0) return Stop::kFullStack;
      WriteBox(m, host, m.SP, m.PC + 1);
      WriteSP(m, host, m.SP - 1);
      return Jump(m, host, aa);
    case kBmi:
      return m.AC < 0 ? Jump(m, host, aa) : Advance(m, host);
    case kBeq:
      return m.AC == 0 ? Jump(m, host, aa) : Advance(m, host);
    case kBpl:
      return m.AC >= 0 ? Jump(m, host, aa) : Advance(m, host);
    case kInc: {
      int v = At(m, aa);
      if (v == kGreatestWord) v = kLeastWord - 1;
      if (Overflows(v + 1)) return Stop::kOverflow;
      WriteBox(m, host, aa, v + 1);
      return Advance(m, host);
    }
    case kDec: {
      int v = At(m, aa);
      if (v == kLeastWord) v = kGreatestWord + 1;
      if (Overflows(v - 1)) return Stop::kOverflow;
      WriteBox(m, host, aa, v - 1);
      return Advance(m, host);
    }
  }
  return At(m, m.PC) == 0 ? Stop::kHalt : Stop::kIllegal;
}

// After a step stopped with kOverflow: the instruction that formed the sum, difference or
// increment, and the box it stands in. For ADD # and SUB # PC has already moved on to the
// value's box, so the instruction stands one box before PC.
struct OverflowSite {
  Opcode instruction;
  int box;
};
inline OverflowSite OverflowAt(const MachineState& m) {
  const auto instruction = static_cast<Opcode>(m.Opcode);
  const bool immediate = instruction == kAddImmediate || instruction == kSubImmediate;
  return {instruction, immediate ? m.PC - 1 : m.PC};
}

}  // namespace veldan
