// The steps the machine has taken since its history began, kept so that Step back can
// take them back one at a time, however many there were.
//
// The machine is deterministic: given its state and the numbers INP read, its steps
// follow. So the history keeps no record of each step, only checkpoints now and then (the
// machine, and what the input and output fields show) and every number INP read; to
// stand again after step k, it puts back the nearest checkpoint at or before k and runs
// the steps from there with the recorded inputs, headless, and draws once at the end.
//
// A step is each Step that changed the machine: those that went on, and those that
// stopped it after doing their work (PC unable to move past box 99, RTS to a value that
// is no box). A halt, a word that is no instruction and the like change nothing, and take
// no step in the history.
//
// The history begins afresh with each Run and whenever the boxes changed between two
// commands (a number typed, Load, the page's boxes, Zap). Other changes between commands
// (the marker moved) take a checkpoint where they are, so that stepping back over them
// brings back the machine as it was. After a step back the steps taken back stay, and One
// step takes them again, an INP with the number it read then; any other change forgets
// them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/types.h"
#include "machine/machine_state.h"
#include "machine/step.h"
#include "screen/screen.h"

namespace veldan {

struct Simulator;

// Whether a step that ended with `stop` is a step of the history: one that changed the
// machine.
bool TakesAStep(Stop stop);

class History {
 public:
  // Checkpoints at least `interval` steps apart, at most `most` of them: beyond that every
  // other one goes and the interval doubles.
  explicit History(std::uint64_t interval = 4096, std::size_t most = 4096);

  // Begins the history with the machine as it stands.
  void Restart(const Simulator& sim);
  // Before a command that runs the machine: begins afresh if the boxes changed since the
  // history last saw them, and takes a checkpoint if anything else did. With `redo`
  // (One step) the steps taken back stay, to be taken again; otherwise they are
  // forgotten.
  void Resume(const Simulator& sim, bool redo);
  // After `steps` more steps, at a moment the screen shows them (a run's poll, its stop):
  // a checkpoint if one is due.
  void Advance(const Simulator& sim, std::uint64_t steps);
  // After a command: the machine as the history last saw it.
  void Settle(const Simulator& sim);
  // A number INP read (during a run, a step or the steps done again).
  void Read(Word v) { inputs_.push_back(v); ++inputs_used_; }
  // While One step takes again a step taken back: true, with the number that the INP of
  // that step read then.
  bool Reread(Word& v);

  // Takes back the last step: the machine, the input and output fields, the numbers
  // read and written (sim.Io) as they stood before it, drawn once. False, with nothing
  // changed, at the start of the history.
  bool StepBack(Simulator& sim);

  // The steps of the history up to where the machine stands.
  std::uint64_t position() const { return position_; }
  // The steps taken back that One step can take again.
  std::uint64_t ahead() const { return end_ - position_; }
  // The steps since the last Run, those taken back not counted.
  std::uint64_t since_run() const { return since_run_; }
  void StartRun() { since_run_ = 0; }
  std::size_t checkpoints() const { return checkpoints_.size(); }

 private:
  // The cells of a field that a step can change besides the boxes and registers.
  using FieldCells = std::array<Cell, 6>;

  struct Checkpoint {
    std::uint64_t position;
    MachineState machine;
    FieldCells input;
    FieldCells output;
    std::uint64_t io_count;   // numbers in sim.Io's count
    std::size_t inputs_used;  // numbers INP had read from inputs_
    bool pinned;              // kept however many there are: a change between commands
  };

  void Take(const Simulator& sim, bool pinned);
  void Forget();  // the steps taken back
  void Thin();

  std::uint64_t interval_;
  std::size_t most_;
  std::vector<Checkpoint> checkpoints_;  // by position
  std::vector<Word> inputs_;             // every number INP read, in order
  std::size_t inputs_used_ = 0;          // of them, read by the steps up to position_
  std::uint64_t position_ = 0;
  std::uint64_t end_ = 0;                // the last step taken, taken back or not
  std::uint64_t since_run_ = 0;
  MachineState seen_;                    // the machine as last seen after a command
  bool begun_ = false;
};

}  // namespace veldan
