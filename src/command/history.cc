#include "command/history.h"

#include <algorithm>
#include <string_view>

#include "command/simulator.h"
#include "machine/step.h"
#include "screen/layout.h"

namespace veldan {

namespace {

// Step's host for the steps done again: nothing is drawn; INP reads the numbers it read
// then, and every number read and written goes to the log again.
class Replay {
 public:
  Replay(IoLog* io, const std::vector<Word>& inputs, std::size_t next)
      : io_(io), inputs_(inputs), next_(next) {}

  void StoredBox(int) {}
  void MovedPC(int) {}
  void ChangedAC() {}
  void ChangedSP() {}
  void Output(Word v) {
    if (io_ != nullptr) io_->Wrote(v);
    output_ = v;
    wrote_ = true;
  }
  bool Input(int, Word& v) {
    if (next_ >= inputs_.size()) return false;
    v = inputs_[next_++];
    if (io_ != nullptr) io_->Read(v);
    input_ = v;
    read_ = true;
    return true;
  }

  std::size_t next() const { return next_; }
  bool wrote() const { return wrote_; }
  bool read() const { return read_; }
  Word output() const { return output_; }
  Word input() const { return input_; }

 private:
  IoLog* io_;
  const std::vector<Word>& inputs_;
  std::size_t next_;
  Word output_ = 0;
  Word input_ = 0;
  bool wrote_ = false;
  bool read_ = false;
};

bool SameRegisters(const MachineState& a, const MachineState& b) {
  return a.PC == b.PC && a.AC == b.AC && a.SP == b.SP;
}

bool AllInRing(const MachineState& m) {
  return InRing(m.AC) && std::all_of(m.Memory.begin(), m.Memory.end(),
                                     [](Word v) { return InRing(v); });
}

}  // namespace

bool TakesAStep(Stop stop) {
  return stop == Stop::kGoOn || stop == Stop::kEndOfMemory || stop == Stop::kBadReturn;
}

History::History(std::uint64_t interval, std::size_t most)
    : interval_(std::max<std::uint64_t>(interval, 1)), most_(std::max<std::size_t>(most, 2)) {}

void History::Restart(const Simulator& sim) {
  checkpoints_.clear();
  inputs_.clear();
  inputs_used_ = 0;
  position_ = 0;
  end_ = 0;
  begun_ = true;
  Take(sim, true);
  seen_ = sim.machine;
}

void History::Resume(const Simulator& sim, bool redo) {
  if (!begun_ || sim.machine.Memory != seen_.Memory) {
    Restart(sim);
    return;
  }
  if (!SameRegisters(sim.machine, seen_)) {
    Forget();
    Take(sim, true);
    seen_ = sim.machine;
    return;
  }
  if (!redo) Forget();
}

void History::Advance(const Simulator& sim, std::uint64_t steps) {
  if (!begun_ || steps == 0) return;
  position_ += steps;
  since_run_ += steps;
  if (position_ < end_) return;  // taken again: the checkpoints ahead still hold
  end_ = position_;
  if (position_ - checkpoints_.back().position >= interval_) Take(sim, false);
}

void History::Settle(const Simulator& sim) {
  if (begun_) seen_ = sim.machine;
}

bool History::Reread(Word& v) {
  if (position_ >= end_ || inputs_used_ >= inputs_.size()) return false;
  v = inputs_[inputs_used_++];
  return true;
}

void History::Take(const Simulator& sim, bool pinned) {
  const Screen& screen = sim.console.screen();
  const auto cells = [&](int field) {
    FieldCells shown;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      shown[i] = screen.At(FieldRow(field), NumberColumn(field) + static_cast<int>(i));
    }
    return shown;
  };
  Checkpoint checkpoint{position_,       sim.machine,
                        cells(InputField), cells(OutputField),
                        sim.Io != nullptr ? sim.Io->count() : 0,
                        inputs_used_,    pinned};
  if (!checkpoints_.empty() && checkpoints_.back().position == position_) {
    checkpoint.pinned = checkpoint.pinned || checkpoints_.back().pinned;
    checkpoints_.back() = checkpoint;
  } else {
    checkpoints_.push_back(checkpoint);
  }
  if (checkpoints_.size() > most_) Thin();
}

void History::Forget() {
  end_ = position_;
  inputs_.resize(inputs_used_);
  while (checkpoints_.size() > 1 && checkpoints_.back().position > position_) {
    checkpoints_.pop_back();
  }
}

void History::Thin() {
  // Every pinned checkpoint stays, and of the others those at least the new interval
  // after the last one kept.
  interval_ *= 2;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < checkpoints_.size(); ++i) {
    const Checkpoint& checkpoint = checkpoints_[i];
    if (kept > 0 && !checkpoint.pinned &&
        checkpoint.position - checkpoints_[kept - 1].position < interval_) {
      continue;
    }
    checkpoints_[kept++] = checkpoint;
  }
  checkpoints_.resize(kept);
}

bool History::StepBack(Simulator& sim) {
  if (!begun_ || position_ == 0) return false;
  const std::uint64_t target = position_ - 1;
  // The last checkpoint at or before the target; the first one is at 0 and always kept.
  const auto after = std::upper_bound(
      checkpoints_.begin(), checkpoints_.end(), target,
      [](std::uint64_t position, const Checkpoint& c) { return position < c.position; });
  const Checkpoint& from = *(after - 1);

  const MachineState before = sim.machine;
  MachineState& m = sim.machine;
  m = from.machine;
  if (sim.Io != nullptr) sim.Io->TruncateTo(from.io_count);
  Replay replay(sim.Io, inputs_, from.inputs_used);
  // Each of these steps changed the machine when it was taken; one that stopped it after
  // doing its work stops it again, and the next one goes on from where it stands.
  for (std::uint64_t k = from.position; k < target; ++k) Step(m, replay);
  inputs_used_ = replay.next();
  position_ = target;
  if (since_run_ > 0) --since_run_;

  // Drawn once: the fields as the checkpoint had them and as the steps since changed
  // them, then the boxes and registers that differ from what the screen shows.
  Console& console = sim.console;
  const auto put = [&](int field, const FieldCells& shown) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
      console.SetCursor(FieldRow(field), NumberColumn(field) + static_cast<int>(i));
      console.SetColours(shown[i].reverse ? ReverseColours : NormalColours);
      const char ch = static_cast<char>(shown[i].ch);
      console.PrintText(std::string_view(&ch, 1));
    }
    console.SetColours(NormalColours);
  };
  put(InputField, from.input);
  put(OutputField, from.output);
  if (replay.read()) ShowNumber(console, InputField, replay.input());
  if (replay.wrote()) ShowOutput(console, replay.output());
  // A value outside -999..9999 runs over the cells after it: every box is drawn again,
  // in order, as a Load would.
  const bool exact = AllInRing(before) && AllInRing(m);
  for (std::size_t n = 0; n < m.Memory.size(); ++n) {
    if (!exact || before.Memory[n] != m.Memory[n]) {
      ShowNumber(console, static_cast<int>(n), m.Memory[n]);
    }
  }
  if (!exact || before.AC != m.AC) ShowNumber(console, ACField, static_cast<Word>(m.AC));
  if (before.SP != m.SP) ShowNumber(console, SPField, m.SP);
  MoveMarker(console, before.PC, m.PC);
  seen_ = m;
  return true;
}

}  // namespace veldan
