#include "command/finish.h"

#include <thread>

namespace veldan {

void FinishProgram(Simulator& sim, const ProgramEnd& end, bool interactive,
                   std::chrono::milliseconds pause) {
  Console& console = sim.console;
  if (end.reason == ProgramEnd::Reason::kBreak) console.PrintText("*Break*");
  bool stopped =
      end.reason == ProgramEnd::Reason::kFatal || end.reason == ProgramEnd::Reason::kBreak;
  if (!stopped || !interactive) return;

  console.PrintLine("");
  console.PrintText("Hit any key to return to system");
  console.Present();
  std::this_thread::sleep_for(pause);
  try {
    TellAwaited(sim, Awaited::kPause);
    console.DiscardKeys();
    console.WaitKey();
  } catch (const ProgramEnd&) {
    return;  // the break key or a lost terminal during the pause: nothing left to wait for
  }
  console.PrintLine("");
}

}  // namespace veldan
