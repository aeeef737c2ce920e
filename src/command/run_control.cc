#include "command/run_control.h"

#include "command/machine_view.h"
#include "files/overflow_place.h"
#include "machine/step.h"
#include "screen/fatal_error.h"

namespace veldan {

namespace {

[[noreturn]] void ReportOverflow(Simulator& sim) {
  const OverflowSite site = OverflowAt(sim.machine);
  FatalError(sim.console, "Overflow", OverflowPlace(site.instruction), site.box);
}

// Step's host for the steps of a run between two polls: each change goes to `view`,
// whose members are inline, but an INP is not carried out: Step asks for the number
// before it changes anything, so the step stops with kNoInput and nothing changed, for
// the run to carry it out with `view` itself.
template <class View>
class NoWaitHost {
 public:
  explicit NoWaitHost(View& view) : view_(view) {}

  void StoredBox(int n) { view_.StoredBox(n); }
  void MovedPC(int from) { view_.MovedPC(from); }
  void ChangedAC() { view_.ChangedAC(); }
  void ChangedSP() { view_.ChangedSP(); }
  void Output(Word v) { view_.Output(v); }
  bool Input(int, Word&) { return false; }

 private:
  View& view_;
};

// The steps of a run up to its next poll: at most `left` of them, each that went on
// taken off `left`. Returns the stop, or kGoOn with `left` 0; an INP stops the steps with
// kNoInput, not carried out. With a DeferredView nothing here draws, waits for a key or
// gives the browser a turn: kept out of line, the loop stays apart from the code that can
// suspend the page's program, and the notes of a copy of the view stay in registers.
template <class View>
[[gnu::noinline]] Stop RunStride(MachineState& m, View& view, unsigned& left) {
  View notes = view;
  NoWaitHost<View> host(notes);
  unsigned n = left;
  Stop stop = Stop::kGoOn;
  // Unrolled eight times where Clang compiles it, as for the page: a WebAssembly engine
  // checks for an interrupt at every turn of a loop, and the page runs the count-down
  // some 6 % faster unrolled. GCC, which builds the native programs, leaves it as it is.
#if defined(__clang__)
#pragma clang loop unroll_count(8)
#endif
  for (; n > 0; --n) {
    stop = Step(m, host);
    if (stop != Stop::kGoOn) break;
  }
  view = notes;
  left = n;
  return stop;
}

template <class View>
RunResult Run(Simulator& sim, View& view) {
  MachineState& m = sim.machine;
  const unsigned stride = sim.console.PollStride();
  unsigned countdown = stride;
  std::uint64_t strides = 0;  // strides whose steps all went on
  Stop stop;
  for (;;) {
    stop = RunStride(m, view, countdown);
    if (stop == Stop::kNoInput) {
      stop = Step(m, view);  // the INP, which asks for the number
      if (stop == Stop::kGoOn) --countdown;
    }
    if (stop != Stop::kGoOn) break;
    if (countdown == 0) {
      countdown = stride;
      ++strides;
      view.Flush();
      // Straight into PendingKey, empty until now: no key of the loop's own to destroy
      // should the poll end the program (the break key), which on the page would cost
      // every poll a detour through the page's exception handling.
      sim.PendingKey = sim.console.PollKey();
      if (!sim.PendingKey.empty()) break;
    }
  }
  view.Flush();
  if (stop == Stop::kOverflow) ReportOverflow(sim);
  return {stop, strides * stride + (stride - countdown)};
}

}  // namespace

Stop StepMachine(Simulator& sim) {
  sim.PendingKey.clear();
  WriteThroughView view(sim);
  const Stop stop = Step(sim.machine, view);
  if (stop == Stop::kOverflow) ReportOverflow(sim);
  return stop;
}

int StepInstruction(Simulator& sim) { return StepMachine(sim) == Stop::kGoOn ? TRUE : FALSE; }

RunResult RunUntilStop(Simulator& sim) {
  sim.PendingKey.clear();
  if (sim.Drawing == RunDrawing::kAuto && CanDefer(sim)) {
    DeferredView view(sim);
    return Run(sim, view);
  }
  WriteThroughView view(sim);
  return Run(sim, view);
}

}  // namespace veldan
