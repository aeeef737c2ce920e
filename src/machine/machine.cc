#include "machine/machine.h"

#include "screen/layout.h"

namespace veldan {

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
  ClearMarker(sim.console, sim.machine.PC);
  sim.machine.PC = static_cast<std::int16_t>(n);
  ShowMarker(sim.console, n);
  ShowNumber(sim.console, PCField, static_cast<Word>(n));
  return TRUE;
}

int AdvancePC(Simulator& sim) {
  if (sim.machine.PC == 99) return FALSE;
  ClearMarker(sim.console, sim.machine.PC);
  ++sim.machine.PC;
  ShowMarker(sim.console, sim.machine.PC);
  ShowNumber(sim.console, PCField, sim.machine.PC);
  return TRUE;
}

void SetAC(Simulator& sim, Word v) {
  sim.machine.AC = v;
  ShowNumber(sim.console, ACField, v);
}

void SetSP(Simulator& sim, int v) {
  sim.machine.SP = static_cast<std::int16_t>(v);
  ShowNumber(sim.console, SPField, static_cast<Word>(v));
}

void StoreBox(Simulator& sim, int n, Word v) {
  sim.machine.Memory[static_cast<std::size_t>(n)] = v;
  ShowNumber(sim.console, n, v);
}

int Push(Simulator& sim, Word v) {
  if (sim.machine.SP == 0) return FALSE;
  StoreBox(sim, sim.machine.SP, v);
  SetSP(sim, sim.machine.SP - 1);
  return TRUE;
}

int Pop(Simulator& sim, Word& v) {
  if (sim.machine.SP == 99) return FALSE;
  SetSP(sim, sim.machine.SP + 1);
  v = sim.machine.Memory[static_cast<std::size_t>(sim.machine.SP)];
  return TRUE;
}

int WrapWord(int x) {
  if (x < -999) x += 10999;
  if (x > 9999) x -= 10999;
  return x;
}

}  // namespace veldan
