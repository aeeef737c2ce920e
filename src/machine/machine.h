// The primitive operations on the machine state. Each one redraws exactly the cells
// of what it changes, at once; a refusal (TRUE/FALSE answer) changes nothing.
#pragma once

#include "base/simulator.h"

namespace veldan {

// Draws the frame and sets every box 0, AC 0, SP 99, PC 0 with its marker.
void ResetMachine(Simulator& sim);
// Moves PC and the marker to box n; FALSE for n outside 0..99.
int SetPC(Simulator& sim, int n);
// Moves PC one box on; FALSE at box 99 (PC never wraps).
int AdvancePC(Simulator& sim);
void SetAC(Simulator& sim, Word v);
void SetSP(Simulator& sim, int v);
// REQUIRES: 0 <= n <= 99. Stores v unchanged, with no range test, and shows it.
void StoreBox(Simulator& sim, int n, Word v);
// Writes v at SP and moves SP down; FALSE at SP 0.
int Push(Simulator& sim, Word v);
// Moves SP up and reads the box there into v; FALSE (v untouched) at SP 99.
int Pop(Simulator& sim, Word& v);
// Folds a sum or difference of two words of -999..9999 back into that ring.
int WrapWord(int x);

}  // namespace veldan
