#include "support/differential.h"

#include <chrono>
#include <cstring>
#include <sstream>

#include "command/command_loop.h"
#include "command/finish.h"
#include "command/machine_view.h"
#include "command/startup.h"
#include "screen/charset.h"

namespace veldan::testing {

namespace {

// Thrown when the drive's keys are over.
struct DriveOver {};

Frame Capture(const Screen& screen) {
  return {screen.cells(), screen.cursor_row(), screen.cursor_column(), screen.beeps()};
}

// FNV-1a over 64-bit words, in four interleaved lanes so that hashing a frame at every
// poll stays cheap.
std::uint64_t Hash(const Frame& frame) {
  static_assert(sizeof(Cell) == 2 && sizeof(Screen::Grid) % 32 == 0);
  constexpr std::uint64_t kPrime = 0x100000001b3u;
  std::uint64_t lane[4] = {0xcbf29ce484222325u, 1, 2, 3};
  const auto* bytes = reinterpret_cast<const unsigned char*>(frame.cells.data());
  for (std::size_t i = 0; i < sizeof frame.cells; i += 32) {
    for (int k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i + 8 * k, 8);
      lane[k] = (lane[k] ^ word) * kPrime;
    }
  }
  std::uint64_t h = lane[0];
  for (std::uint64_t word :
       {lane[1], lane[2], lane[3],
        static_cast<std::uint64_t>(frame.cursor_row) << 32 |
            static_cast<std::uint32_t>(frame.cursor_column),
        static_cast<std::uint64_t>(frame.beeps)}) {
    h = (h ^ word) * kPrime;
  }
  return h;
}

class RecordingPresenter final : public Presenter {
 public:
  RecordingPresenter(Record& record, bool keep) : record_(record), keep_(keep) {}
  void Show(const Screen& screen, bool) override {
    Frame frame = Capture(screen);
    record_.hashes.push_back(Hash(frame));
    if (keep_) record_.frames.push_back(std::move(frame));
  }
  void Bell() override {}

 private:
  Record& record_;
  bool keep_;
};

class DriveKeys final : public KeySource {
 public:
  explicit DriveKeys(const Drive& drive)
      : keys_(drive.keys), stride_(drive.poll_stride), steps_left_(drive.step_budget) {}

  Key Poll() override {
    steps_left_ -= stride_;
    if (steps_left_ < 0) throw DriveOver{};
    if (next_ == keys_.size()) return "";
    if (keys_[next_].hidden_polls > 0) {
      --keys_[next_].hidden_polls;
      return "";
    }
    return Take();
  }
  Key Wait() override {
    if (next_ == keys_.size()) throw DriveOver{};
    return Take();
  }
  void Discard() override { next_ = keys_.size(); }
  unsigned PollStride() const override { return stride_; }

 private:
  Key Take() {
    DriveKey& key = keys_[next_++];
    if (key.brk) {
      Discard();
      EndProgram(ProgramEnd::Reason::kBreak);
    }
    return key.key;
  }

  std::vector<DriveKey> keys_;
  std::size_t next_ = 0;
  unsigned stride_;
  long steps_left_;
};

std::string CellText(const Cell& cell) {
  if (const BoxGlyph* glyph = FindBoxGlyph(cell.ch)) return glyph->utf8;
  return std::string(1, cell.ch >= 32 && cell.ch < 127 ? static_cast<char>(cell.ch) : '?');
}

std::string Differences(const Frame& expected, const Frame& actual) {
  std::ostringstream out;
  out << "expected:\n" << Describe(expected) << "actual:\n" << Describe(actual);
  return out.str();
}

}  // namespace

std::string Describe(const Frame& frame) {
  std::ostringstream out;
  for (int row = 0; row < kScreenRows; ++row) {
    std::string text, reverse;
    for (const Cell& cell : frame.cells[static_cast<std::size_t>(row)]) {
      text += CellText(cell);
      reverse += cell.reverse ? '#' : '.';
    }
    out << (row + 1 < 10 ? " " : "") << row + 1 << " " << text << "\n   " << reverse << "\n";
  }
  out << "cursor " << frame.cursor_row << "," << frame.cursor_column << "; beeps " << frame.beeps
      << "\n";
  return out.str();
}

Record Play(const Drive& drive, RunDrawing drawing, bool keep_frames) {
  Record record;
  RecordingPresenter presenter(record, keep_frames);
  DriveKeys keys(drive);
  Simulator sim(presenter, keys);
  sim.Drawing = drawing;
  try {
    StartSimulator(sim);
    for (int k = 0; k < kBoxCount; ++k) {
      StoreBox(sim, k, drive.program[static_cast<std::size_t>(k)]);
    }
    record.deferred = CanDefer(sim);
    CommandLoop(sim);
  } catch (const DriveOver&) {
  } catch (const ProgramEnd& end) {
    record.end = end.reason;
    FinishProgram(sim, end, false, std::chrono::milliseconds(0));
    sim.console.Present();
  }
  record.machine = sim.machine;
  record.last = Capture(sim.console.screen());
  return record;
}

std::string Compare(const Record& reference, const Record& drawn) {
  const std::size_t frames = std::min(reference.hashes.size(), drawn.hashes.size());
  for (std::size_t i = 0; i < frames; ++i) {
    if (reference.hashes[i] == drawn.hashes[i]) continue;
    std::string where = "frame " + std::to_string(i) + " differs\n";
    if (i < reference.frames.size() && i < drawn.frames.size()) {
      where += Differences(reference.frames[i], drawn.frames[i]);
    }
    return where;
  }
  if (reference.hashes.size() != drawn.hashes.size()) {
    return "frames: " + std::to_string(reference.hashes.size()) + " drawing each change, " +
           std::to_string(drawn.hashes.size()) + " drawn";
  }
  if (reference.end != drawn.end) return "the programs ended differently";
  const MachineState& a = reference.machine;
  const MachineState& b = drawn.machine;
  if (a.Memory != b.Memory || a.PC != b.PC || a.AC != b.AC || a.SP != b.SP ||
      a.Opcode != b.Opcode || a.Operand != b.Operand) {
    return "the machines differ at the end";
  }
  if (!(reference.last == drawn.last)) {
    return "the screens differ at the end\n" + Differences(reference.last, drawn.last);
  }
  return "";
}

}  // namespace veldan::testing
