// Step back, breakpoints and paced runs, driven headless through the session: the history
// of checkpoints and recorded inputs must give back exactly the machine, the screen and
// the numbers read and written that running from the start would give.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/program_end.h"
#include "command/command_loop.h"
#include "command/history.h"
#include "command/machine_view.h"
#include "command/startup.h"
#include "support/headless.h"

namespace veldan::testing {
namespace {

// The commands of a drive, and the numbers for INP, typed when the session waits for
// them; a run is stopped by a key after a number of polls.
class DrivingKeys final : public KeySource {
 public:
  std::deque<Key> commands;
  std::deque<Word> inputs;
  int stop_after_polls = -1;  // the key "x" after that many polls of the next run
  int inputs_asked = 0;
  std::function<Awaited()> awaited;

  Key Poll() override {
    if (stop_after_polls < 0) return "";
    if (stop_after_polls-- == 0) return "x";
    return "";
  }
  Key Wait() override {
    if (awaited() == Awaited::kInput) {
      if (typed_.empty()) {
        if (inputs.empty()) throw KeysExhausted{};
        ++inputs_asked;
        typed_ = std::to_string(inputs.front()) + "\r";
        inputs.pop_front();
      }
      Key key(1, typed_.front());
      typed_.erase(0, 1);
      return key;
    }
    if (commands.empty()) throw KeysExhausted{};
    Key key = commands.front();
    commands.pop_front();
    return key;
  }
  void Discard() override {}

 private:
  std::string typed_;
};

// Hears the session, hands it Step back when asked for a request, and has breakpoints
// and a pace.
class DebuggingHost final : public SessionHost {
 public:
  void Awaiting(Awaited what) override { awaited = what; }
  void Stopped(const RunReport& report) override { stops.push_back(report); }
  std::optional<HostRequest> TakeRequest() override {
    HostRequest request;
    request.kind = HostRequest::Kind::kStepBack;
    return request;
  }
  const BoxFlags* Breakpoints() override { return any_breakpoint ? &breakpoints : nullptr; }
  double Pace() override { return pace; }
  void Stepped(const RunReport& report) override { stepped.push_back(report); }

  Awaited awaited = Awaited::kCommand;
  std::vector<RunReport> stops;
  std::vector<RunReport> stepped;
  BoxFlags breakpoints{};
  bool any_breakpoint = false;
  double pace = 0;
};

// A simulator with a history, a log and the host above, on the driving keys.
struct Session {
  explicit Session(History history = History()) : past(std::move(history)) {
    keys.awaited = [this] { return host.awaited; };
    sim.Host = &host;
    sim.Io = &io;
    sim.Past = &past;
    StartSimulator(sim);
  }

  void Load(const ProgramWords& words) {
    for (int n = 0; n < kBoxCount; ++n) StoreBox(sim, n, words[static_cast<std::size_t>(n)]);
    SetPC(sim, 0);
  }

  // Dispatches the commands until they run out.
  void Drive() {
    try {
      for (;;) DispatchKey(sim);
    } catch (const KeysExhausted&) {
    }
  }
  void Press(const std::string& keys) {
    for (char c : keys) this->keys.commands.push_back(Key(1, c));
    Drive();
  }
  void StepBack(int times = 1) {
    for (int i = 0; i < times; ++i) keys.commands.push_back(Key(kHostRequestKey));
    Drive();
  }
  // One step until the history has `steps` steps, or the machine takes no more.
  void StepTo(std::uint64_t steps) {
    while (past.position() < steps) {
      const std::uint64_t before = past.position();
      Press("O");
      if (past.position() == before) return;
    }
  }

  NullPresenter presenter;
  DrivingKeys keys;
  Simulator sim{presenter, keys};
  DebuggingHost host;
  IoLog io;
  History past;
};

// What a step back must give back: the machine, every cell and its video, and the log.
struct Seen {
  std::array<Word, kBoxCount> boxes;
  int pc, ac, sp;
  std::vector<std::string> rows, reverse;
  std::uint64_t total;
  std::vector<std::pair<Word, bool>> log;

  bool operator==(const Seen&) const = default;
};

// What `s` shows; of the log, the numbers from `from` on (those both sessions compared
// still keep).
Seen SeenIn(const Session& s, std::uint64_t from) {
  Seen seen{s.sim.machine.Memory, s.sim.machine.PC, s.sim.machine.AC, s.sim.machine.SP,
            {}, {}, s.io.total(), {}};
  for (int row = 1; row <= kScreenRows; ++row) {
    seen.rows.push_back(s.sim.console.screen().RowText(row));
    seen.reverse.push_back(s.sim.console.screen().RowReverse(row));
  }
  for (std::uint64_t i = from; i < s.io.total(); ++i) {
    seen.log.emplace_back(s.io.at(i).value, s.io.at(i).output);
  }
  return seen;
}

bool SameSeen(const Session& a, const Session& b) {
  const std::uint64_t from = std::max(a.io.first(), b.io.first());
  return SeenIn(a, from) == SeenIn(b, from);
}

// A program of random words, mostly instructions: every value stays within -999..9999,
// so that no sum overflows.
ProgramWords RandomProgram(std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 19), box(0, 99), value(-999, 9999);
  std::uniform_int_distribution<int> opcode(1, 13), shortcode(0, 2);
  ProgramWords words{};
  for (Word& word : words) {
    const int k = kind(random);
    if (k < 16) {
      word = static_cast<Word>(100 * opcode(random) + box(random));
    } else if (k < 18) {
      word = static_cast<Word>(std::array{3, 5, 6}[static_cast<std::size_t>(shortcode(random))]);
    } else if (k < 19) {
      word = 2;  // RTS
    } else {
      word = static_cast<Word>(value(random));
    }
  }
  return words;
}

std::deque<Word> RandomInputs(std::mt19937& random) {
  std::uniform_int_distribution<int> value(-999, 9999);
  std::deque<Word> inputs;
  for (int i = 0; i < 400; ++i) inputs.push_back(static_cast<Word>(value(random)));
  return inputs;
}

class StepBackTest : public ::testing::TestWithParam<int> {};

// Stepping back n steps from step k gives what stepping from the start to step k - n
// gives, over random programs, with checkpoints close together and thinned out (small
// limits) and with the page's own limits.
TEST_P(StepBackTest, StepsTakenBackEqualTheStepsNeverTaken) {
  std::mt19937 random(static_cast<unsigned>(GetParam()));
  for (int trial = 0; trial < 20; ++trial) {
    const ProgramWords program = RandomProgram(random);
    const std::deque<Word> inputs = RandomInputs(random);
    const bool small = trial % 2 == 0;
    const auto history = [&] { return small ? History(3, 5) : History(); };
    std::uniform_int_distribution<int> steps(1, 300);
    const int k = steps(random);

    Session subject(history());
    subject.Load(program);
    subject.keys.inputs = inputs;
    // A run stopped by a key on the way, then single steps.
    if (trial % 3 == 0) {
      subject.keys.stop_after_polls = k / 2;
      subject.Press("C");
    }
    subject.StepTo(static_cast<std::uint64_t>(k));
    const std::uint64_t taken = subject.past.position();
    if (taken == 0) continue;
    const std::uint64_t n = std::uniform_int_distribution<std::uint64_t>(1, taken)(random);
    subject.StepBack(static_cast<int>(n));
    ASSERT_EQ(subject.past.position(), taken - n);

    Session fresh(history());
    fresh.Load(program);
    fresh.keys.inputs = inputs;
    fresh.StepTo(taken - n);
    ASSERT_EQ(fresh.past.position(), taken - n);
    EXPECT_TRUE(SameSeen(subject, fresh))
        << "seed " << GetParam() << ", trial " << trial << ": " << n << " back from " << taken;
    // The steps taken back are taken again with the numbers INP read then, unasked.
    const int asked = subject.keys.inputs_asked;
    subject.StepTo(taken);
    EXPECT_EQ(subject.keys.inputs_asked, asked);
    EXPECT_EQ(subject.past.position(), taken);
  }
}

INSTANTIATE_TEST_SUITE_P(RandomPrograms, StepBackTest, ::testing::Range(1, 9));

TEST(StepBack, ALongRunGoesBackStepByStepWithFewCheckpoints) {
  // 00: LDA 20, 01: SUB # 1, 03: STA 20, 04: OUT 20, 05: BPL 00, 06: HLT; 20: 3000.
  ProgramWords program{};
  const std::array<std::pair<int, int>, 7> words{
      {{0, 320}, {1, 6}, {2, 1}, {3, 420}, {4, 220}, {5, 1100}, {20, 3000}}};
  for (auto [box, word] : words) program[static_cast<std::size_t>(box)] = static_cast<Word>(word);
  Session subject(History(64, 16));
  subject.Load(program);
  subject.Press("R");
  ASSERT_EQ(subject.host.stops.back().stop, Stop::kHalt);
  const std::uint64_t taken = subject.past.position();
  EXPECT_EQ(taken, 5u * 3001);
  EXPECT_LE(subject.past.checkpoints(), 16u);
  subject.StepBack(7);
  Session fresh;
  fresh.Load(program);
  fresh.StepTo(taken - 7);
  EXPECT_TRUE(SameSeen(subject, fresh));
  EXPECT_EQ(subject.host.stops.back().command, 'B');
  EXPECT_EQ(subject.host.stops.back().steps, 1u);
  EXPECT_EQ(subject.host.stops.back().since_run, taken - 7);
}

TEST(StepBack, OverAnInputAndAnOutputTheTranscriptGoesBackToo) {
  // 00: INP 10, 01: OUT 10, 02: HLT.
  ProgramWords program{};
  program[0] = 110;
  program[1] = 210;
  Session s;
  s.Load(program);
  s.keys.inputs = {42};
  s.Press("R");
  ASSERT_EQ(s.io.total(), 2u);
  s.StepBack();
  EXPECT_EQ(s.io.total(), 1u);
  EXPECT_EQ(s.sim.machine.PC, 1);
  s.StepBack();
  EXPECT_EQ(s.io.total(), 0u);
  EXPECT_EQ(s.sim.machine.PC, 0);
  EXPECT_EQ(s.sim.machine.Memory[10], 0);
  // Nothing before the start of the history.
  s.StepBack();
  EXPECT_EQ(s.host.stops.back().steps, 0u);
  // One step reads 42 again, unasked.
  s.Press("O");
  EXPECT_EQ(s.keys.inputs_asked, 1);
  EXPECT_EQ(s.sim.machine.Memory[10], 42);
  ASSERT_EQ(s.io.total(), 1u);
  EXPECT_EQ(s.io.at(0).value, 42);
}

TEST(StepBack, TheMarkerMovedBetweenStepsComesBackWithTheStepBeforeIt) {
  // INC 50 in boxes 00 to 02 and 12 to 13.
  ProgramWords program{};
  for (int box : {0, 1, 2, 12, 13}) program[static_cast<std::size_t>(box)] = 1250;
  Session s;
  s.Load(program);
  s.Press("OO");  // PC 2
  s.keys.commands.push_back(ExtendedKey(kScanDown));  // the marker to box 12
  s.Press("O");
  ASSERT_EQ(s.sim.machine.PC, 13);
  ASSERT_EQ(s.sim.machine.Memory[50], 3);
  s.StepBack();
  EXPECT_EQ(s.sim.machine.PC, 12);
  EXPECT_EQ(s.sim.machine.Memory[50], 2);
  s.StepBack();
  EXPECT_EQ(s.sim.machine.PC, 1);
  EXPECT_EQ(s.sim.machine.Memory[50], 1);
  EXPECT_EQ(s.host.stops.back().changed_registers, unsigned{kChangedPC});
  EXPECT_TRUE(s.host.stops.back().changed_boxes.test(50));
}

TEST(StepBack, BoxesChangedBetweenCommandsBeginTheHistoryAfresh) {
  ProgramWords program{};
  program[0] = 1250;
  program[1] = 1250;
  Session s;
  s.Load(program);
  s.Press("OO");
  s.Press("7\r");  // into box 02
  s.StepBack();
  EXPECT_EQ(s.host.stops.back().steps, 0u);
  EXPECT_EQ(s.sim.machine.Memory[50], 2);
}

TEST(Breakpoints, ARunStopsBeforeTheBoxAndContinueGoesPast) {
  // 00: INC 50, 01: INC 51, 02: JMP 00.
  ProgramWords program{};
  program[0] = 1250;
  program[1] = 1251;
  program[2] = 700;
  Session s;
  s.Load(program);
  s.host.breakpoints[1] = true;
  s.host.any_breakpoint = true;
  s.Press("R");
  const RunReport& first = s.host.stops.back();
  EXPECT_TRUE(first.at_breakpoint);
  EXPECT_FALSE(first.by_key);
  EXPECT_EQ(first.pc, 1);
  EXPECT_EQ(first.steps, 1u);
  EXPECT_EQ(s.sim.machine.Memory[51], 0);
  s.Press("C");
  EXPECT_TRUE(s.host.stops.back().at_breakpoint);
  EXPECT_EQ(s.sim.machine.Memory[50], 2);
  EXPECT_EQ(s.sim.machine.Memory[51], 1);
  // A breakpoint where Run starts: the run goes past it, and stops there when it comes
  // back.
  s.host.breakpoints = {};
  s.host.breakpoints[0] = true;
  s.Press("R");
  EXPECT_TRUE(s.host.stops.back().at_breakpoint);
  EXPECT_EQ(s.host.stops.back().steps, 3u);
}

TEST(Breakpoints, BreakpointsNeverReachedChangeNothing) {
  // The count-down of bench/countdown.OBJ's kind: 00: LDA 20, 01: SUB # 1, 03: STA 20,
  // 04: BPL 00, 05: HLT; 20: 500.
  ProgramWords program{};
  const std::array<std::pair<int, int>, 6> words{
      {{0, 320}, {1, 6}, {2, 1}, {3, 420}, {4, 1100}, {20, 500}}};
  for (auto [box, word] : words) program[static_cast<std::size_t>(box)] = static_cast<Word>(word);
  Session plain;
  plain.Load(program);
  plain.Press("R");
  Session watched;
  watched.Load(program);
  for (int box : {30, 60, 90}) watched.host.breakpoints[static_cast<std::size_t>(box)] = true;
  watched.host.any_breakpoint = true;
  watched.Press("R");
  EXPECT_TRUE(SameSeen(plain, watched));
  EXPECT_EQ(plain.host.stops.back().steps, watched.host.stops.back().steps);
  EXPECT_FALSE(watched.host.stops.back().at_breakpoint);
}

TEST(PacedRun, EachStepIsDrawnAndToldAndAKeyEndsTheRun) {
  // 00: INC 50, 01: JMP 00.
  ProgramWords program{};
  program[0] = 1250;
  program[1] = 700;
  Session s;
  s.Load(program);
  s.host.pace = 1000;
  // The pause after each step polls the keys once: x after the fifth.
  s.keys.stop_after_polls = 4;
  s.Press("R");
  ASSERT_EQ(s.host.stepped.size(), 5u);
  EXPECT_TRUE(s.host.stepped[0].changed_boxes.test(50));
  EXPECT_EQ(s.host.stepped[1].pc, 0);
  EXPECT_EQ(s.host.stepped[4].since_run, 5u);
  EXPECT_TRUE(s.host.stops.back().by_key);
  EXPECT_EQ(s.host.stops.back().steps, 5u);
  EXPECT_EQ(s.sim.machine.Memory[50], 3);
}

}  // namespace
}  // namespace veldan::testing
