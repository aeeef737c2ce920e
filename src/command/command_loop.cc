#include "command/command_loop.h"

#include <optional>

#include "base/program_end.h"
#include "base/text.h"
#include "command/file_commands.h"
#include "command/history.h"
#include "command/machine_view.h"
#include "command/run_control.h"
#include "screen/number_entry.h"

namespace veldan {

namespace {

void Zap(Simulator& sim) {
  for (int n = 0; n < kBoxCount; ++n) StoreBox(sim, n, 0);
  SetPC(sim, 0);
  SetSP(sim, 99);
}

// Tells the history, and the host if any, how the command `command` that ran the machine
// ended; `before` is the machine as it stood before it.
void TellStopped(Simulator& sim, char command, RunResult result, const MachineState& before) {
  if (sim.Past != nullptr) sim.Past->Settle(sim);
  if (sim.Host == nullptr) return;
  RunReport report;
  report.command = command;
  report.stop = result.stop;
  report.by_key = result.stop == Stop::kGoOn && !result.breakpoint && !sim.PendingKey.empty() &&
                  command != 'O' && command != 'B';
  report.at_breakpoint = result.breakpoint;
  report.steps = result.steps;
  report.since_run = sim.Past != nullptr ? sim.Past->since_run() : 0;
  DescribeChanges(before, sim.machine, report);
  sim.Host->Stopped(report);
}

// Step back: the machine as it stood before the last step of its history.
void StepBack(Simulator& sim) {
  const MachineState before = sim.machine;
  bool back = false;
  if (sim.Past != nullptr) {
    sim.Past->Resume(sim, true);
    back = sim.Past->StepBack(sim);
  }
  TellStopped(sim, 'B', {Stop::kGoOn, back ? 1u : 0u, false}, before);
}

// Carries out the host's request, if it still stands, between two commands.
void ServeHost(Simulator& sim) {
  if (sim.Host == nullptr) return;
  std::optional<HostRequest> request = sim.Host->TakeRequest();
  if (!request) return;
  switch (request->kind) {
    case HostRequest::Kind::kLoadBoxes:
      StoreProgram(sim, request->boxes);
      break;
    case HostRequest::Kind::kStepBack:
      StepBack(sim);
      break;
  }
}

}  // namespace

void CommandLoop(Simulator& sim) {
  for (;;) DispatchKey(sim);
}

void DispatchKey(Simulator& sim) {
  Key& key = sim.PendingKey;
  if (key.empty()) {
    TellAwaited(sim, Awaited::kCommand);
    key = sim.console.WaitKey();
  }
  if (key == kHostRequestKey) {
    key.clear();
    ServeHost(sim);
    return;
  }
  // Commands ignore case: the first character of the key, a to z made capitals.
  const char c = AsciiUpper(key[0]);

  if (c == kEnterCode) {
    MoveCursor(sim, kScanRight);
    key.clear();
  } else if (c == '\0') {
    if (key.size() == 2) MoveCursor(sim, static_cast<unsigned char>(key[1]));
    key.clear();
  } else if (c == 'R') {
    const MachineState before = sim.machine;
    SetPC(sim, 0);
    SetSP(sim, 99);
    if (sim.Io != nullptr) sim.Io->Clear();
    if (sim.Past != nullptr) {
      sim.Past->Restart(sim);
      sim.Past->StartRun();
    }
    TellStopped(sim, c, RunUntilStop(sim), before);
  } else if (c == 'C') {
    const MachineState before = sim.machine;
    if (sim.Past != nullptr) sim.Past->Resume(sim, false);
    TellStopped(sim, c, RunUntilStop(sim), before);
  } else if (c == 'O') {
    const MachineState before = sim.machine;
    if (sim.Past != nullptr) sim.Past->Resume(sim, true);
    const Stop stop = StepMachine(sim);
    TellStopped(sim, c, {stop, stop == Stop::kGoOn ? 1u : 0u, false}, before);
  } else if (c == 'L') {
    key.clear();
    LoadProgram(sim);
    key.clear();  // the key that ended the file number is not a command
  } else if (c == 'S') {
    key.clear();
    SaveProgram(sim);
    key.clear();
  } else if (c == 'E' || c == 'Q' || c == kEscCode) {
    sim.console.ClearScreen();
    EndProgram(ProgramEnd::Reason::kExit);
  } else if ((c >= '0' && c <= '9') || c == '-') {
    TellAwaited(sim, Awaited::kBoxNumber);
    Word v = ReadNumber(sim.console, key, sim.machine.PC);
    sim.machine.Memory[static_cast<std::size_t>(sim.machine.PC)] = v;
  } else if (c == 'Z') {
    Zap(sim);
    key.clear();
  } else {
    key.clear();
  }
}

void MoveCursor(Simulator& sim, int scan_code) {
  int pc = sim.machine.PC;
  switch (scan_code) {
    case kScanUp:
      pc = pc - 10 < 0 ? pc + 90 : pc - 10;
      break;
    case kScanDown:
      pc = pc + 10 > 99 ? pc - 90 : pc + 10;
      break;
    case kScanRight:
      pc = pc == 99 ? 0 : pc + 1;
      break;
    case kScanLeft:
      pc = pc == 0 ? 99 : pc - 1;
      break;
    case kScanHome:
      pc = 0;
      break;
    case kScanEnd:
      pc = 99;
      break;
  }
  SetPC(sim, pc);
}

}  // namespace veldan
