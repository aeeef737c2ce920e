#include "command/run_control.h"

#include <chrono>

#include "command/history.h"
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
// kNoInput, not carried out. With kBreakpoints, the steps stop before the instruction of
// a box that `breaks` flags, with `at_breakpoint` set. With a DeferredView nothing here
// draws, waits for a key or gives the browser a turn: kept out of line, the loop stays
// apart from the code that can suspend the page's program, and the notes of a copy of
// the view stay in registers.
template <class View, bool kBreakpoints>
[[gnu::noinline]] Stop RunStride(MachineState& m, View& view, unsigned& left,
                                 const BoxFlags* breaks, bool& at_breakpoint) {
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
    if constexpr (kBreakpoints) {
      if ((*breaks)[static_cast<std::size_t>(m.PC)]) {
        at_breakpoint = true;
        break;
      }
    }
    stop = Step(m, host);
    if (stop != Stop::kGoOn) break;
  }
  view = notes;
  left = n;
  return stop;
}

const BoxFlags* BreakpointsOf(const Simulator& sim) {
  return sim.Host != nullptr ? sim.Host->Breakpoints() : nullptr;
}

double PaceOf(const Simulator& sim) { return sim.Host != nullptr ? sim.Host->Pace() : 0; }

// Tells the history of the steps that went on since it was last told.
void NoteSteps(const Simulator& sim, std::uint64_t went_on, std::uint64_t& noted) {
  if (sim.Past != nullptr) sim.Past->Advance(sim, went_on - noted);
  noted = went_on;
}

// One step of a paced run, drawn at once and told to the host. Returns its stop.
Stop PacedStep(Simulator& sim) {
  const MachineState before = sim.machine;
  WriteThroughView view(sim);
  const Stop stop = Step(sim.machine, view);
  if (stop == Stop::kGoOn) {
    if (sim.Past != nullptr) sim.Past->Advance(sim, 1);
    RunReport report;
    report.steps = 1;
    report.since_run = sim.Past != nullptr ? sim.Past->since_run() : 0;
    DescribeChanges(before, sim.machine, report);
    sim.Host->Stepped(report);
  }
  return stop;
}

template <class View>
RunResult Run(Simulator& sim, View& view) {
  MachineState& m = sim.machine;
  const unsigned stride = sim.console.PollStride();
  unsigned countdown = stride;
  std::uint64_t went_on = 0;  // steps that went on
  std::uint64_t noted = 0;    // of them, told to the history
  bool first = true;          // a run goes past a breakpoint at the box it starts from
  bool at_breakpoint = false;
  Stop stop = Stop::kGoOn;
  for (;;) {
    const BoxFlags* breaks = BreakpointsOf(sim);
    if (const double pace = PaceOf(sim); pace > 0) {
      view.Flush();
      if (!first && breaks != nullptr && (*breaks)[static_cast<std::size_t>(m.PC)]) {
        at_breakpoint = true;
        break;
      }
      first = false;
      stop = PacedStep(sim);
      view = View(sim);  // the screen as the step left it
      if (stop != Stop::kGoOn) break;
      ++went_on;
      noted = went_on;
      countdown = stride;
      const auto pause = std::chrono::duration<double, std::milli>(1000.0 / pace);
      sim.PendingKey =
          sim.console.WaitKeyFor(std::chrono::duration_cast<std::chrono::milliseconds>(pause));
      if (!sim.PendingKey.empty()) break;
      continue;
    }
    // Breakpoints are looked at only when there are any; the first step alone goes past
    // the one where the run starts.
    unsigned left = first && breaks != nullptr ? 1 : countdown;
    const unsigned planned = left;
    if (breaks != nullptr && !first) {
      stop = RunStride<View, true>(m, view, left, breaks, at_breakpoint);
    } else {
      stop = RunStride<View, false>(m, view, left, nullptr, at_breakpoint);
    }
    first = false;
    countdown -= planned - left;
    went_on += planned - left;
    if (at_breakpoint) break;
    if (stop == Stop::kNoInput) {
      stop = Step(m, view);  // the INP, which asks for the number
      if (stop == Stop::kGoOn) {
        --countdown;
        ++went_on;
      }
    }
    if (stop != Stop::kGoOn) break;
    if (countdown == 0) {
      countdown = stride;
      view.Flush();
      NoteSteps(sim, went_on, noted);
      // Straight into PendingKey, empty until now: no key of the loop's own to destroy
      // should the poll end the program (the break key), which on the page would cost
      // every poll a detour through the page's exception handling.
      sim.PendingKey = sim.console.PollKey();
      if (!sim.PendingKey.empty()) break;
    }
  }
  view.Flush();
  if (stop == Stop::kOverflow) ReportOverflow(sim);
  NoteSteps(sim, went_on + (stop != Stop::kGoOn && TakesAStep(stop) ? 1 : 0), noted);
  return {stop, went_on, at_breakpoint};
}

}  // namespace

Stop StepMachine(Simulator& sim) {
  sim.PendingKey.clear();
  WriteThroughView view(sim);
  const Stop stop = Step(sim.machine, view);
  if (stop == Stop::kOverflow) ReportOverflow(sim);
  if (sim.Past != nullptr && TakesAStep(stop)) sim.Past->Advance(sim, 1);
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
