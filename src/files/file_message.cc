#include "files/file_message.h"

namespace veldan {

namespace {
constexpr int kMessageRow = 24;
}  // namespace

void ReportFileFailure(Simulator& sim, FileError error) {
  ClearFileMessage(sim);
  sim.FileMessage = FileErrorMessage(error);
  sim.console.SetCursor(kMessageRow, 1);
  sim.console.SetColours(NormalColours);
  sim.console.PrintText(sim.FileMessage);
  sim.console.Beep();
}

void ClearFileMessage(Simulator& sim) {
  if (sim.FileMessage.empty()) return;
  sim.console.SetCursor(kMessageRow, 1);
  sim.console.SetColours(NormalColours);
  sim.console.PrintBlanks(static_cast<int>(sim.FileMessage.size()));
  sim.FileMessage.clear();
}

}  // namespace veldan
