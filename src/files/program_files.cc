#include "files/program_files.h"

#include "files/file_message.h"
#include "files/file_prompt.h"
#include "files/program_disk.h"
#include "files/program_format.h"
#include "machine/machine.h"

namespace veldan {

void SaveProgram(Simulator& sim) {
  std::string name = AskFileName(sim);
  if (name.empty()) return;
  FileError error = ReplaceFile(sim.ProgramDirectory, name, ProgramText(sim.machine.Memory));
  if (error != FileError::kNone) ReportFileFailure(sim, error);
}

void LoadProgram(Simulator& sim) {
  std::string name = AskFileName(sim);
  if (name.empty()) return;

  FileRead file = ReadFileBytes(sim.ProgramDirectory, name);
  if (file.error != FileError::kNone) {
    ReportFileFailure(sim, file.error);
    return;
  }
  // A file that is missing or holds at most one byte has no program in it.
  if (file.missing || file.bytes.size() <= 1) {
    sim.console.Beep();
    return;
  }

  ProgramWords words{};
  FileError error = ReadProgram(file.bytes, words);
  if (error != FileError::kNone) {
    ReportFileFailure(sim, error);
    return;
  }
  for (int k = 0; k < kBoxCount; ++k) StoreBox(sim, k, words[static_cast<std::size_t>(k)]);
}

}  // namespace veldan
