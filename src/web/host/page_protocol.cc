#include "web/host/page_protocol.h"

#include "base/escaped_text.h"
#include "base/types.h"
#include "machine/machine_state.h"
#include "command/io_log.h"
#include "command/startup.h"
#include "files/program_disk.h"
#include "screen/layout.h"
#include "screen/screen.h"

namespace veldan {

namespace {

std::string Cells(const CellSpan& cells) {
  return "row: " + std::to_string(cells.row) + ", first: " + std::to_string(cells.first) +
         ", last: " + std::to_string(cells.last);
}

}  // namespace

std::vector<std::pair<std::string_view, double>> PageConstants() {
  return {
      {"kScreenRows", kScreenRows},
      {"kScreenColumns", kScreenColumns},
      {"kMenuRow", kMenuRow},
      {"kBoxCount", kBoxCount},
      {"kIoKept", static_cast<double>(IoLog::kKept)},
      {"kLargestFile", static_cast<double>(kMaxProgramFileBytes)},
  };
}

std::string PageProtocolModule() {
  std::string text =
      "// The simulator's screen, fields and limits as the page needs them, written by the\n"
      "// page's build from the C++ that defines them (web/host/page_protocol.cc).\n\n";
  for (const auto& [name, value] : PageConstants()) {
    text += "export const " + std::string(name) + " = " +
            std::to_string(static_cast<long long>(value)) + ";\n";
  }
  text += "\n// The words of the command row.\nexport const kMenuItems = Object.freeze([";
  for (std::size_t k = 0; k < MenuItems.size(); ++k) {
    text += (k > 0 ? ", " : "") + JsonString(MenuItems[k]);
  }
  text += "]);\n\n// Where each box and register stands: its six cells.\n";
  text += "export const kFields = Object.freeze([\n";
  for (int box = 0; box < kBoxCount; ++box) {
    text += "  { " + Cells(FieldCells(box)) + ", box: " + std::to_string(box) + " },\n";
  }
  const std::pair<int, std::string_view> kRegisters[] = {
      {PCField, "PC"}, {ACField, "AC"}, {SPField, "SP"}};
  for (const auto& [field, name] : kRegisters) {
    text += "  { " + Cells(FieldCells(field)) + ", reg: " + JsonString(name) + " },\n";
  }
  text += "].map(Object.freeze));\n\n";
  const CellSpan input = FieldCells(InputField);
  text += "// The input field with its label (\"input>\", \"file#>\") and its cells.\n";
  text += "export const kInputPrompt = Object.freeze({ " +
          Cells({input.row, kInputLabelColumn, input.last}) + " });\n";
  return text;
}

}  // namespace veldan
