#include "files/file_prompt.h"

#include "files/file_message.h"
#include "files/program_format.h"
#include "screen/number_entry.h"

namespace veldan {

namespace {
constexpr int kLabelRow = 23;
constexpr int kLabelColumn = 8;
}  // namespace

std::string AskFileName(Simulator& sim) {
  Console& console = sim.console;
  ClearFileMessage(sim);
  console.SetCursor(kLabelRow, kLabelColumn);
  console.SetColours(ReverseColours);
  console.PrintText("file#>");
  console.SetColours(NormalColours);

  Word n = ReadNumber(sim, InputField);

  console.SetCursor(kLabelRow, kLabelColumn);
  console.PrintText("input>");
  if (!IsEnter(sim.PendingKey) || n < kFirstFileNumber) return "";
  return ProgramFileName(n);
}

}  // namespace veldan
