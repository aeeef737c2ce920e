#include "machine/step.h"

#include "base/fatal.h"
#include "machine/machine.h"
#include "screen/layout.h"
#include "screen/number_entry.h"

namespace veldan {

namespace {

enum Opcode : std::int16_t {
  kRts = -2,
  kLdaImmediate = -3,
  kAddImmediate = -5,
  kSubImmediate = -6,
  kInp = 1,
  kOut = 2,
  kLda = 3,
  kSta = 4,
  kAdd = 5,
  kSub = 6,
  kJmp = 7,
  kJsr = 8,
  kBmi = 9,
  kBeq = 10,
  kBpl = 11,
  kInc = 12,
  kDec = 13,
};

// A sum or difference formed exactly; one that leaves the 16-bit range ends the program,
// naming the box of the instruction that formed it.
Word Guarded(Simulator& sim, int exact, FatalPlace place, int box) {
  if (exact < -32768 || exact > 32767) FatalError(sim, "Overflow", place, box);
  return static_cast<Word>(exact);
}

Word Box(const Simulator& sim, int n) { return sim.machine.Memory[static_cast<std::size_t>(n)]; }

// AC := the sum or difference `exact`, folded into the ring of values.
void SetACFolded(Simulator& sim, int exact, FatalPlace place, int at) {
  SetAC(sim, static_cast<Word>(WrapWord(Guarded(sim, exact, place, at))));
}

// LDA #, ADD #, SUB #: the operand is the box after the instruction. `load` sets AC
// from it.
template <typename Load>
int Immediate(Simulator& sim, Load load) {
  if (AdvancePC(sim) != TRUE) return FALSE;
  load(Box(sim, sim.machine.PC));
  return AdvancePC(sim);
}

int Input(Simulator& sim, int box) {
  Console& console = sim.console;
  console.SetCursor(23, 8);
  console.SetColours(ReverseColours);
  console.PrintText("input>");
  console.SetColours(NormalColours);
  Word v = ReadNumber(sim, InputField);
  console.SetCursor(23, 8);
  console.PrintText("input>");
  if (!IsEnter(sim.PendingKey)) return FALSE;
  StoreBox(sim, box, v);
  int result = AdvancePC(sim);
  sim.PendingKey.clear();
  return result;
}

int Output(Simulator& sim, int box) {
  sim.console.SetColours(ReverseColours);
  ShowNumber(sim.console, OutputField, Box(sim, box));
  sim.console.SetColours(NormalColours);
  return AdvancePC(sim);
}

int Branch(Simulator& sim, bool taken, int box) { return taken ? SetPC(sim, box) : AdvancePC(sim); }

}  // namespace

int DecodeInstruction(MachineState& machine) {
  int w = machine.Memory[static_cast<std::size_t>(machine.PC)];
  if (w <= 0) return FALSE;
  if (w == 2 || w == 3 || w == 5 || w == 6) {
    machine.Opcode = static_cast<std::int16_t>(-w);
    return TRUE;
  }
  if (w < 100 || w > 1399) return FALSE;
  machine.Opcode = static_cast<std::int16_t>(w / 100);
  machine.Operand = static_cast<std::int16_t>(w % 100);
  return TRUE;
}

int StepInstruction(Simulator& sim) {
  sim.PendingKey.clear();
  MachineState& m = sim.machine;
  if (DecodeInstruction(m) != TRUE) return FALSE;
  const int aa = m.Operand;
  const int at = m.PC;

  switch (m.Opcode) {
    case kRts: {
      Word v;
      if (Pop(sim, v) != TRUE) return FALSE;
      return SetPC(sim, v);
    }
    case kLdaImmediate:
      return Immediate(sim, [&](Word v) { SetAC(sim, v); });
    case kAddImmediate:
      return Immediate(sim,
                       [&](Word v) { SetACFolded(sim, v + m.AC, FatalPlace::kAddImmediate, at); });
    case kSubImmediate:
      return Immediate(sim,
                       [&](Word v) { SetACFolded(sim, m.AC - v, FatalPlace::kSubImmediate, at); });
    case kInp:
      return Input(sim, aa);
    case kOut:
      return Output(sim, aa);
    case kLda:
      SetAC(sim, Box(sim, aa));
      return AdvancePC(sim);
    case kSta:
      StoreBox(sim, aa, m.AC);
      return AdvancePC(sim);
    case kAdd:
      SetACFolded(sim, Box(sim, aa) + m.AC, FatalPlace::kAdd, at);
      return AdvancePC(sim);
    case kSub:
      SetACFolded(sim, m.AC - Box(sim, aa), FatalPlace::kSubtract, at);
      return AdvancePC(sim);
    case kJmp:
      return SetPC(sim, aa);
    case kJsr:
      if (m.PC >= 99) return FALSE;
      if (Push(sim, static_cast<Word>(m.PC + 1)) != TRUE) return FALSE;
      return SetPC(sim, aa);
    case kBmi:
      return Branch(sim, m.AC < 0, aa);
    case kBeq:
      return Branch(sim, m.AC == 0, aa);
    case kBpl:
      return Branch(sim, m.AC >= 0, aa);
    case kInc: {
      int v = Box(sim, aa);
      if (v == 9999) v = -1000;
      StoreBox(sim, aa, Guarded(sim, v + 1, FatalPlace::kIncrement, at));
      return AdvancePC(sim);
    }
    case kDec: {
      int v = Box(sim, aa);
      if (v == -999) v = 10000;
      StoreBox(sim, aa, Guarded(sim, v - 1, FatalPlace::kDecrement, at));
      return AdvancePC(sim);
    }
  }
  return FALSE;
}

}  // namespace veldan
