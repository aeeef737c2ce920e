#include "command/run_control.h"

#include <utility>

#include "command/machine_view.h"
#include "machine/step.h"
#include "screen/fatal_error.h"

namespace veldan {

namespace {

[[noreturn]] void ReportOverflow(Simulator& sim) {
  const OverflowSite site = OverflowAt(sim.machine);
  FatalError(sim.console, "Overflow", site.place, site.box);
}

template <class View>
void Run(Simulator& sim, View& view) {
  MachineState& m = sim.machine;
  const unsigned stride = sim.console.PollStride();
  unsigned countdown = stride;
  Stop stop;
  for (;;) {
    stop = Step(m, view);
    if (stop != Stop::kGoOn) break;
    if (--countdown == 0) {
      countdown = stride;
      view.Flush();
      Key key = sim.console.PollKey();
      if (!key.empty()) {
        sim.PendingKey = std::move(key);
        break;
      }
    }
  }
  view.Flush();
  if (stop == Stop::kOverflow) ReportOverflow(sim);
}

}  // namespace

int StepInstruction(Simulator& sim) {
  sim.PendingKey.clear();
  WriteThroughView view(sim);
  const Stop stop = Step(sim.machine, view);
  if (stop == Stop::kOverflow) ReportOverflow(sim);
  return stop == Stop::kGoOn ? TRUE : FALSE;
}

void RunUntilStop(Simulator& sim) {
  sim.PendingKey.clear();
  if (sim.Drawing == RunDrawing::kAuto && CanDefer(sim)) {
    DeferredView view(sim);
    Run(sim, view);
  } else {
    WriteThroughView view(sim);
    Run(sim, view);
  }
}

}  // namespace veldan
