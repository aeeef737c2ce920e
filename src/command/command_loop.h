// The command loop: one key at a time, dispatched as a command.
//
//   Enter, Right  next box      Left  previous box     Up, Down  ten boxes
//   Home  box 00                End   box 99           0-9, -    type into the box
//   R  run from box 00          C  continue            O  one step
//   L  load   S  save   Z  zap  E, Q, Esc  exit        anything else: ignored
#pragma once

#include "command/simulator.h"

namespace veldan {

// Dispatches keys until the program ends (by throwing ProgramEnd); never returns.
[[noreturn]] void CommandLoop(Simulator& sim);

// Acts on the key in PendingKey, or on the next key typed when none is pending. The key
// that a number entry, a step or a run leaves in PendingKey is dispatched next.
void DispatchKey(Simulator& sim);

// Moves PC and the marker as the key with this scan code asks: Up and Down by ten
// boxes and Left and Right by one, wrapping around the grid; Home to 00, End to 99.
void MoveCursor(Simulator& sim, int scan_code);

}  // namespace veldan
