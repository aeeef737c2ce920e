#include "command/command_loop.h"

#include <optional>

#include "base/program_end.h"
#include "base/text.h"
#include "command/file_commands.h"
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

// Tells the host, if any, how the command `command` that ran the machine ended.
void TellStopped(Simulator& sim, char command, RunResult result) {
  if (sim.Host == nullptr) return;
  RunReport report;
  report.command = command;
  report.stop = result.stop;
  report.by_key = result.stop == Stop::kGoOn && !sim.PendingKey.empty() && command != 'O';
  report.steps = result.steps;
  report.pc = sim.machine.PC;
  report.ac = static_cast<Word>(sim.machine.AC);
  sim.Host->Stopped(report);
}

// Carries out the host's request, if it still stands, between two commands.
void ServeHost(Simulator& sim) {
  if (sim.Host == nullptr) return;
  if (std::optional<HostRequest> request = sim.Host->TakeRequest()) {
    StoreProgram(sim, request->boxes);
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
    SetPC(sim, 0);
    SetSP(sim, 99);
    if (sim.Io != nullptr) sim.Io->Clear();
    TellStopped(sim, c, RunUntilStop(sim));
  } else if (c == 'C') {
    TellStopped(sim, c, RunUntilStop(sim));
  } else if (c == 'O') {
    const Stop stop = StepMachine(sim);
    TellStopped(sim, c, {stop, stop == Stop::kGoOn ? 1u : 0u});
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
