#include "command/file_commands.h"

#include <filesystem>

#include "command/machine_view.h"
#include "files/program_disk.h"
#include "files/program_format.h"
#include "screen/layout.h"
#include "screen/number_entry.h"

namespace veldan {

namespace {

// The message of a failed Save or Load stands on row 24 from column 1, in cells the
// frame leaves blank, until the next file prompt clears it.
constexpr int kMessageRow = 24;

void ClearFileMessage(Simulator& sim) {
  if (sim.FileMessage.empty()) return;
  sim.console.SetCursor(kMessageRow, 1);
  sim.console.SetColours(NormalColours);
  sim.console.PrintBlanks(static_cast<int>(sim.FileMessage.size()));
  sim.FileMessage.clear();
}

// REQUIRES: error != kNone.
void ReportFileFailure(Simulator& sim, FileError error) {
  ClearFileMessage(sim);
  sim.FileMessage = FileErrorMessage(error);
  sim.console.SetCursor(kMessageRow, 1);
  sim.console.SetColours(NormalColours);
  sim.console.PrintText(sim.FileMessage);
  sim.console.Beep();
}

}  // namespace

std::string AskFileName(Simulator& sim) {
  ClearFileMessage(sim);
  TellAwaited(sim, Awaited::kFileNumber);
  ShowInputLabel(sim.console, "file#>", true);
  Word n = ReadNumber(sim.console, sim.PendingKey, InputField);
  ShowInputLabel(sim.console, "input>", false);
  if (!IsEnter(sim.PendingKey) || n < kFirstFileNumber) return "";
  return ProgramFileName(n);
}

void SaveProgram(Simulator& sim) {
  std::string name = AskFileName(sim);
  if (name.empty()) return;
  FileError error =
      WriteProgramFile(std::filesystem::path(sim.ProgramDirectory) / name, sim.machine.Memory);
  if (error != FileError::kNone) ReportFileFailure(sim, error);
}

void LoadProgram(Simulator& sim) {
  std::string name = AskFileName(sim);
  if (name.empty()) return;

  ProgramWords words{};
  FileError error = ReadProgramFile(std::filesystem::path(sim.ProgramDirectory) / name, words);
  // A file that is missing or holds at most one byte has no program in it: a beep says so.
  if (error == FileError::kNotFound || error == FileError::kNoProgram) {
    sim.console.Beep();
    return;
  }
  if (error != FileError::kNone) {
    // The simulator keeps to its own fixed set of messages: to it, a file too large to
    // read is one more failure of the device.
    ReportFileFailure(sim, error == FileError::kTooLarge ? FileError::kDeviceIO : error);
    return;
  }
  StoreProgram(sim, words);
}

void StoreProgram(Simulator& sim, const ProgramWords& words) {
  for (int k = 0; k < kBoxCount; ++k) StoreBox(sim, k, words[static_cast<std::size_t>(k)]);
}

}  // namespace veldan
