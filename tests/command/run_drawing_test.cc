// Runs drawn as the program draws them show, at every moment a terminal could show the
// screen, exactly what drawing every change at once shows: cells, colours, cursor.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "command/machine_view.h"
#include "command/run_control.h"
#include "screen/layout.h"
#include "support/differential.h"
#include "support/headless.h"

namespace veldan::testing {
namespace {

const Key kEnter = CharKey(kEnterCode);
const Key kEsc = CharKey(kEscCode);
const Key kRight = ExtendedKey(kScanRight);

ProgramWords Program(std::initializer_list<std::pair<int, int>> words) {
  ProgramWords program{};
  for (auto [box, word] : words) program[static_cast<std::size_t>(box)] = static_cast<Word>(word);
  return program;
}

// Counts box 20 down from 30 and writes it out: LDA # 30, STA 20, DEC 20, LDA 20, BEQ 07,
// JMP 03, OUT 20, HLT.
const ProgramWords kCountDown =
    Program({{0, 3}, {1, 30}, {2, 420}, {3, 1320}, {4, 320}, {5, 1007}, {6, 703}, {7, 220}});
// An endless loop counting in box 50: INC 50, JMP 00.
const ProgramWords kEndless = Program({{0, 1250}, {1, 700}});

std::vector<DriveKey> Keys(std::initializer_list<DriveKey> keys) { return keys; }

struct DrawingCase {
  const char* name;
  Drive drive;
  bool deferred;  // whether runs of this program may be drawn deferred
};

TEST(RunDrawing, EveryFrameIsTheOneDrawingEachChangeAtOnceShows) {
  const DrawingCase cases[] = {
      {"a count-down polled after every step", {kCountDown, Keys({{"R"}}), 1}, true},
      {"a count-down polled every 7 steps", {kCountDown, Keys({{"R"}}), 7}, true},
      {"a count-down polled every 256 steps", {kCountDown, Keys({{"R"}}), 256}, true},
      {"INP and OUT in a run",
       {Program({{0, 130}, {1, 131}, {2, 330}, {3, 531}, {4, 432}, {5, 232}}),
        Keys({{"R"}, {"1"}, {"2"}, {kEnter}, {"-"}, {"5"}, {kEnter}}), 3},
       true},
      {"INP ended by One step, a fifth digit, Backspace",
       {Program({{0, 130}, {1, 230}}),
        Keys({{"R"}, {"4"}, {"2"}, {"O"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"},
              {CharKey(kBackspaceCode)}, {kEnter}, {"C"}}),
        2},
       true},
      {"a subroutine called twice",
       {Program({{0, 810}, {1, 810}, {10, 1250}, {11, 250}, {12, 2}}), Keys({{"R"}}), 3}, true},
      {"a recursion that fills the stack", {Program({{0, 800}}), Keys({{"R"}}), 5}, true},
      {"RTS popping a value outside the boxes",
       {Program({{0, 805}, {5, 3}, {6, 150}, {7, 499}, {8, 2}}), Keys({{"R"}}), 1}, true},
      {"RTS on an empty stack", {Program({{0, 2}}), Keys({{"R"}, {"C"}}), 1}, true},
      {"a program running off box 99",
       {Program({{0, 790}, {90, 1280}, {95, 6}, {96, 5}, {97, 1280}, {98, 1280}, {99, 1280}}),
        Keys({{"R"}}), 4},
       true},
      {"keys that stop an endless run and are carried out",
       {kEndless,
        Keys({{"R"}, {"C", 40}, {"O", 25}, {"7", 10}, {kEnter}, {ExtendedKey(kScanDown)},
              {"c"}, {"Z", 17}, {"R"}, {kEsc, 9}}),
        4},
       true},
      {"Ctrl+C in a run", {kEndless, Keys({{"R"}, {"", 33, true}}), 8}, true},
      {"Ctrl+C at an INP prompt", {Program({{0, 130}}), Keys({{"R"}, {"4"}, {"", 0, true}}), 8},
       true},
      {"Save's prompt after a run",
       {kCountDown, Keys({{"R"}, {"S"}, {"-"}, {kEnter}, {"R"}}), 16}, true},
      // A value outside -999..9999 runs over the cells to its right: the run is drawn
      // change by change, in order.
      {"a wide value in a box", {Program({{0, 1201}, {1, 20000}, {2, 1305}, {3, 700}, {5, -32000}}),
                                 Keys({{"R"}, {"x", 300}}), 16},
       false},
      {"an overflow", {Program({{0, 3}, {1, 30000}, {2, 5}, {3, 10000}}), Keys({{"R"}}), 4}, false},
      // "%-10000" in box 98 reaches box 99's marker column; 500 typed over it leaves the
      // last 0 there, and the run passes box 99 between two polls.
      {"a wide value in box 98, typed over",
       {Program({{0, 799}, {98, -10000}, {99, 701}}),
        Keys({{kRight}, {kRight}, {kRight}, {kRight}, {kRight}, {kRight}, {kRight}, {kRight},
              {ExtendedKey(kScanUp)}, {"5"}, {"0"}, {"0"}, {"R"}}),
        16},
       false},
      {"a wide value loaded into AC",
       {Program({{0, 310}, {1, 420}, {2, 1220}, {3, 700}, {10, -20000}}),
        Keys({{"R"}, {"O", 50}, {"o"}}), 16},
       false},
  };
  for (const DrawingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Record reference = Play(c.drive, RunDrawing::kWriteThrough, true);
    Record drawn = Play(c.drive, RunDrawing::kAuto, true);
    EXPECT_EQ(drawn.deferred, c.deferred);
    EXPECT_GT(reference.hashes.size(), 1u);
    EXPECT_EQ(Compare(reference, drawn), "");
  }
}

// A box once written wide leaves cells beside it, up to the next box's marker column,
// that a shorter value does not cover. A run erases the marker wherever it passes, so it
// is then drawn change by change even with every value back within -999..9999.
TEST(RunDrawing, MarkerCellsLeftOverByAWideValue) {
  // Box 02 holds -10000, whose "%-10000" reaches box 03's marker column; 1250 is typed
  // over it and R, ending the entry, runs the program past box 03.
  Drive drive{Program({{0, 1250}, {1, 1250}, {2, -10000}, {3, 1250}}),
              Keys({{ExtendedKey(kScanRight)}, {ExtendedKey(kScanRight)}, {"1"}, {"2"}, {"5"},
                    {"0"}, {"R"}}),
              64};
  Record reference = Play(drive, RunDrawing::kWriteThrough, true);
  Record drawn = Play(drive, RunDrawing::kAuto, true);
  EXPECT_EQ(Compare(reference, drawn), "");
  EXPECT_EQ(drawn.machine.PC, 4);
  EXPECT_EQ(drawn.machine.Memory[50], 4);
  const Cell marker_3 = drawn.last.cells[FieldRow(3) - 1][MarkerColumn(3) - 1];
  EXPECT_EQ(marker_3, (Cell{' ', false})) << "the run blanked the marker column it passed";
}

TEST(RunDrawing, CanDeferOnlyWhileNoFieldCanRunOverAnother) {
  Headless h;
  ResetMachine(h.sim);
  EXPECT_TRUE(CanDefer(h.sim));
  StoreBox(h.sim, 7, -10000);
  EXPECT_FALSE(CanDefer(h.sim)) << "a wide box";
  StoreBox(h.sim, 7, 9999);
  EXPECT_FALSE(CanDefer(h.sim)) << "box 08's marker column holds a 0 left over";
  SetPC(h.sim, 8);
  SetPC(h.sim, 0);
  EXPECT_TRUE(CanDefer(h.sim)) << "the marker passed box 08 and blanked it";
  StoreBox(h.sim, 98, -10000);
  StoreBox(h.sim, 98, 500);
  EXPECT_FALSE(CanDefer(h.sim)) << "box 99's marker column holds a 0 left over";
  SetPC(h.sim, 99);
  SetPC(h.sim, 0);
  EXPECT_TRUE(CanDefer(h.sim)) << "the marker passed box 99 and blanked it";
  SetAC(h.sim, -1000);
  EXPECT_FALSE(CanDefer(h.sim)) << "a wide AC";
}

// The simulator runs at full speed but still stops on a key: the run below would go on
// for ever.
TEST(RunDrawing, AKeyStopsARunThatPollsSeldom) {
  Drive drive{kEndless, Keys({{"R"}, {"x", 1000}}), 256};
  drive.step_budget = 1'000'000;
  Record drawn = Play(drive, RunDrawing::kAuto, false);
  EXPECT_TRUE(drawn.deferred);
  // 1001 polls, one every 256 steps: the key came during the run and stopped it.
  int count = 0;
  for (int increments = 1001 * 256 / 2; increments > 0; --increments) {
    count = count == 9999 ? -999 : count + 1;
  }
  EXPECT_EQ(drawn.machine.Memory[50], count);
  EXPECT_EQ(drawn.machine.PC, 0);
  EXPECT_FALSE(drawn.end.has_value());
}

}  // namespace
}  // namespace veldan::testing
