#include "command/machine_view.h"

#include <utility>

#include "machine/effects.h"
#include "screen/number_entry.h"

namespace veldan {

bool ReadInput(Simulator& sim, Word& v) {
  TellAwaited(sim, Awaited::kInput);
  ShowInputLabel(sim.console, "input>", true);
  v = ReadNumber(sim.console, sim.PendingKey, InputField);
  ShowInputLabel(sim.console, "input>", false);
  if (!IsEnter(sim.PendingKey)) return false;
  sim.PendingKey.clear();
  if (sim.Io != nullptr) sim.Io->Read(v);
  return true;
}

bool CanDefer(const Simulator& sim) {
  const MachineState& m = sim.machine;
  if (!InRing(m.AC)) return false;
  for (Word v : m.Memory) {
    if (!InRing(v)) return false;
  }
  const Screen& screen = sim.console.screen();
  for (int n = 0; n < kBoxCount; ++n) {
    const Cell expected = n == m.PC ? Cell{'>', true} : Cell{' ', false};
    if (!(screen.At(FieldRow(n), MarkerColumn(n)) == expected)) return false;
  }
  return true;
}

namespace {

void Draw(Simulator& sim, const Changes& changes, int field, int& marker) {
  Console& console = sim.console;
  const MachineState& m = sim.machine;
  switch (field) {
    case PCField:
      MoveMarker(console, marker, m.PC);
      marker = m.PC;
      break;
    case ACField:
      ShowNumber(console, ACField, static_cast<Word>(m.AC));
      break;
    case SPField:
      ShowNumber(console, SPField, m.SP);
      break;
    case OutputField:
      ShowOutput(console, changes.output);
      break;
    default:
      ShowNumber(console, field, m.Memory[static_cast<std::size_t>(field)]);
      break;
  }
}

}  // namespace

int DrawChanges(Simulator& sim, const Changes& changes, int marker) {
  const int last = changes.last;
  for (auto [bits, first] : {std::pair{changes.low_boxes, 0}, std::pair{changes.high_boxes, 64}}) {
    for (; bits != 0; bits &= bits - 1) {
      const int n = first + std::countr_zero(bits);
      if (n != last) Draw(sim, changes, n, marker);
    }
  }
  const auto changed = [&](unsigned bit, int field) {
    return (changes.fields & bit) != 0 && last != field;
  };
  if (last != PCField) Draw(sim, changes, PCField, marker);
  if (changed(Changes::kAC, ACField)) Draw(sim, changes, ACField, marker);
  if (changed(Changes::kSP, SPField)) Draw(sim, changes, SPField, marker);
  if (changed(Changes::kOut, OutputField)) Draw(sim, changes, OutputField, marker);
  Draw(sim, changes, last, marker);
  return marker;
}

void ResetMachine(Simulator& sim) {
  DrawScreen(sim.console);
  SetAC(sim, 0);
  SetSP(sim, 99);
  sim.machine.PC = 0;
  SetPC(sim, 0);
  sim.machine.Memory.fill(0);
}

int SetPC(Simulator& sim, int n) {
  if (n < 0 || n > 99) return FALSE;
  WriteThroughView view(sim);
  MovePCTo(sim.machine, view, n);
  return TRUE;
}

int AdvancePC(Simulator& sim) {
  WriteThroughView view(sim);
  return MovePCOn(sim.machine, view) ? TRUE : FALSE;
}

void SetAC(Simulator& sim, Word v) {
  WriteThroughView view(sim);
  WriteAC(sim.machine, view, v);
}

void SetSP(Simulator& sim, int v) {
  WriteThroughView view(sim);
  WriteSP(sim.machine, view, v);
}

void StoreBox(Simulator& sim, int n, Word v) {
  WriteThroughView view(sim);
  WriteBox(sim.machine, view, n, v);
}

}  // namespace veldan
