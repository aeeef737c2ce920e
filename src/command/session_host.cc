#include "command/session_host.h"

#include <cstddef>

namespace veldan {

void DescribeChanges(const MachineState& before, const MachineState& now, RunReport& report) {
  report.pc = now.PC;
  report.ac = static_cast<Word>(now.AC);
  report.sp = now.SP;
  report.from_pc = before.PC;
  report.from_word = before.Memory[static_cast<std::size_t>(before.PC)];
  report.from_next = before.PC + 1 < kBoxCount
                         ? before.Memory[static_cast<std::size_t>(before.PC + 1)]
                         : Word{0};
  report.changed_boxes.reset();
  for (std::size_t n = 0; n < now.Memory.size(); ++n) {
    if (before.Memory[n] != now.Memory[n]) report.changed_boxes.set(n);
  }
  report.changed_registers = (before.PC != now.PC ? kChangedPC : 0u) |
                             (before.AC != now.AC ? kChangedAC : 0u) |
                             (before.SP != now.SP ? kChangedSP : 0u);
}

}  // namespace veldan
