#include "command/startup.h"

#include <string>

#include "command/machine_view.h"

namespace veldan {

void DrawMenuBar(Console& console) {
  console.SetCursor(kMenuRow, 7);
  for (std::string_view word : MenuItems) {
    console.SetColours(ReverseColours);
    console.PrintText(std::string{' ', word[0], ' '});
    console.SetColours(NormalColours);
    console.PrintText(word.substr(1));
    console.PrintBlanks(3);
  }
}

void StartSimulator(Simulator& sim) {
  ResetMachine(sim);
  DrawMenuBar(sim.console);
  sim.PendingKey.clear();
}

}  // namespace veldan
