// All mutable state of one simulator: the machine, the console with its screen model,
// the key waiting to be dispatched, and where program files live. main creates one;
// tests create as many as they like. Every operation of the simulator takes it by
// reference.
#pragma once

#include <string>

#include "base/types.h"
#include "command/io_log.h"
#include "command/session_host.h"
#include "machine/machine_state.h"
#include "screen/console.h"

namespace veldan {

// How a run draws the machine: kAuto defers drawing while that gives the same screen
// (CanDefer in command/machine_view.h); kWriteThrough draws every change at once.
enum class RunDrawing { kAuto, kWriteThrough };

struct Simulator {
  Simulator(Presenter& presenter, KeySource& keys) : console(presenter, keys) {}

  MachineState machine;
  Console console;
  // The key that the number entry, a step or a run left behind, dispatched next as if
  // just pressed; "" when none.
  Key PendingKey;
  // The directory that holds the program files "n.OBJ"; "." is the current directory.
  std::string ProgramDirectory = ".";
  // The file failure message standing on row 24 from column 1; "" when none.
  std::string FileMessage;
  // How runs draw the machine (command/run_control.h).
  RunDrawing Drawing = RunDrawing::kAuto;
  // Told every number the program reads and writes, for a host that lists them all; null
  // when none does.
  IoLog* Io = nullptr;
  // Told what the simulator waits for and how each run stopped, and asked for its own
  // requests between two commands (command/session_host.h); null when no host listens.
  SessionHost* Host = nullptr;
};

// Tells the host, if any, what the next waits for a key are for.
inline void TellAwaited(Simulator& sim, Awaited what) {
  if (sim.Host != nullptr) sim.Host->Awaiting(what);
}

}  // namespace veldan
