// The changes a step makes to the machine, one function each: each makes its change and
// then tells the host of it, as machine/step.h describes a host. Step is made of them; a
// host that changes the state between steps (the simulator's state operations) uses them
// too, so that it is told of a change exactly as a step would tell it.
#pragma once

#include <cstddef>

#include "base/types.h"
#include "machine/machine_state.h"

namespace veldan {

// Moves PC one box on: false, with nothing changed, when PC is at box 99 (PC never wraps).
template <class Host>
inline bool MovePCOn(MachineState& m, Host& host) {
  if (m.PC == kBoxCount - 1) return false;
  const int from = m.PC;
  ++m.PC;
  host.MovedPC(from);
  return true;
}

// REQUIRES: 0 <= box <= 99. Moves PC to `box` (perhaps the box it is at).
template <class Host>
inline void MovePCTo(MachineState& m, Host& host, int box) {
  const int from = m.PC;
  m.PC = box;
  host.MovedPC(from);
}

// REQUIRES: 0 <= box <= 99. Stores `v` into `box` as a Word, with no range test.
template <class Host>
inline void WriteBox(MachineState& m, Host& host, int box, int v) {
  m.Memory[static_cast<std::size_t>(box)] = static_cast<Word>(v);
  host.StoredBox(box);
}

// Sets AC to `v` as a Word.
template <class Host>
inline void WriteAC(MachineState& m, Host& host, int v) {
  m.AC = static_cast<Word>(v);
  host.ChangedAC();
}

// REQUIRES: 0 <= v <= 99. Sets SP to `v`.
template <class Host>
inline void WriteSP(MachineState& m, Host& host, int v) {
  m.SP = v;
  host.ChangedSP();
}

}  // namespace veldan
